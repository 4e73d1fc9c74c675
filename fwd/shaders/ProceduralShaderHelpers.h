// Built-in header: grid, gradient and fractal-noise evaluation for procedural shaders.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef PROCEDURALSHADERHELPERS_H
#define PROCEDURALSHADERHELPERS_H

#endif // PROCEDURALSHADERHELPERS_H
