// Built-in header: ray intersection with the triangle octree.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef TRIANGLEOCTREEINTERSECTION_H
#define TRIANGLEOCTREEINTERSECTION_H

#endif // TRIANGLEOCTREEINTERSECTION_H
