// Built-in header: ray-tracing primitives.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef RAYTRACEPRIMITIVESSHADER_H
#define RAYTRACEPRIMITIVESSHADER_H

#endif // RAYTRACEPRIMITIVESSHADER_H
