// Built-in header: capture of scene triangles into the octree buffers.
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef TRIANGLEOCTREECAPTURE_H
#define TRIANGLEOCTREECAPTURE_H

#endif // TRIANGLEOCTREECAPTURE_H
