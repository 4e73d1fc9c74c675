// Built-in header: gradient evaluation (GRADIENTTRANSFORM and its ranges); also served as "GradientFunctionsShader.h".
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef GRADIENTFUNCTIONS_H
#define GRADIENTFUNCTIONS_H

#endif // GRADIENTFUNCTIONS_H
