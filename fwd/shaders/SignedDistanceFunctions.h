// Built-in header: signed-distance primitives.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef SIGNEDDISTANCEFUNCTIONS_H
#define SIGNEDDISTANCEFUNCTIONS_H

#endif // SIGNEDDISTANCEFUNCTIONS_H
