// Built-in header: deferred lighting: G-buffer sampling, tile information, position reconstruction.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef DEFERREDLIGHTINGFUNCTIONS_H
#define DEFERREDLIGHTINGFUNCTIONS_H

#endif // DEFERREDLIGHTINGFUNCTIONS_H
