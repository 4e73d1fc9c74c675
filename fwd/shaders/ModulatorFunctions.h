// Built-in header: modulator source types and functions.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef MODULATORFUNCTIONS_H
#define MODULATORFUNCTIONS_H

#endif // MODULATORFUNCTIONS_H
