// Built-in header: simplex noise.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef SIMPLEXNOISE_H
#define SIMPLEXNOISE_H

#endif // SIMPLEXNOISE_H
