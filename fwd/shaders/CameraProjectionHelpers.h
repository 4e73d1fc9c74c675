// Built-in header: camera projections.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef CAMERAPROJECTIONHELPERS_H
#define CAMERAPROJECTIONHELPERS_H

#endif // CAMERAPROJECTIONHELPERS_H
