// Built-in header: bicubic texture filtering.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef FASTBICUBICFILTER_H
#define FASTBICUBICFILTER_H

#endif // FASTBICUBICFILTER_H
