// Built-in header: spherical-harmonics functions.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef SPHERICALHARMONICSFUNCTIONS_H
#define SPHERICALHARMONICSFUNCTIONS_H

#endif // SPHERICALHARMONICSFUNCTIONS_H
