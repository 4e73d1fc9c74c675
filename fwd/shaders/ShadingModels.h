// Built-in header: shading models.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef SHADINGMODELS_H
#define SHADINGMODELS_H

#endif // SHADINGMODELS_H
