// Built-in header: texture-mapping projections.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef MAPPINGSHADERDEFS_H
#define MAPPINGSHADERDEFS_H

#endif // MAPPINGSHADERDEFS_H
