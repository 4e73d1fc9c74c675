// Built-in header: blend operations.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef SHADERBLENDING_H
#define SHADERBLENDING_H

#endif // SHADERBLENDING_H
