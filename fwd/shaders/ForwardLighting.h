// Built-in header: forward lighting.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef FORWARDLIGHTING_H
#define FORWARDLIGHTING_H

#endif // FORWARDLIGHTING_H
