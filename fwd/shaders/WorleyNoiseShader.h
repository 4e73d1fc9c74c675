// Built-in header: Worley noise.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef WORLEYNOISESHADER_H
#define WORLEYNOISESHADER_H

#endif // WORLEYNOISESHADER_H
