// Built-in header: linearly transformed cosine evaluation.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef LTCUTILITIES_H
#define LTCUTILITIES_H

#endif // LTCUTILITIES_H
