// Built-in header: rigid-body functions.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef RIGIDBODYFUNCTIONS_H
#define RIGIDBODYFUNCTIONS_H

#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"

#endif // RIGIDBODYFUNCTIONS_H
