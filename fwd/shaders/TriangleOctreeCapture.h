// Built-in header: capture of scene triangles into the octree buffers. A capture pass
// appends each drawn triangle once (the first corner's invocation writes it) to
// "RWSCENETRIANGLEBUFFER" at "SCENETRIANGLEINDEXOFFSET" plus the primitive's index.
#ifndef TRIANGLEOCTREECAPTURE_H
#define TRIANGLEOCTREECAPTURE_H

#include "TriangleOctreeDefs.h"

// The slot of a captured primitive in a buffer of `count` triangles; false when it lies
// past the end (the triangle is then dropped).
bool OctreeCaptureSlot(uint count, uint indexOffset, uint primitive, out uint slot)
{
    slot = indexOffset + primitive;
    return slot < count;
}

#endif // TRIANGLEOCTREECAPTURE_H
