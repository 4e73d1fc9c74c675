// Built-in header: sampling of a mapping image.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef MAPPINGSAMPLERSHADERDEFS_H
#define MAPPINGSAMPLERSHADERDEFS_H

#endif // MAPPINGSAMPLERSHADERDEFS_H
