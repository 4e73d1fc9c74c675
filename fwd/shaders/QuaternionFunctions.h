// Built-in header: quaternion functions.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef QUATERNIONFUNCTIONS_H
#define QUATERNIONFUNCTIONS_H

#endif // QUATERNIONFUNCTIONS_H
