// Built-in header: triangle-octree record definitions.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef TRIANGLEOCTREEDEFS_H
#define TRIANGLEOCTREEDEFS_H

#endif // TRIANGLEOCTREEDEFS_H
