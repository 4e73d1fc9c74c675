// Vertex-stream identifiers shared between the program and the effects: the index of each
// stream of a geometry and the bit that marks its presence in a stream mask. The program's
// C++ mirror is fwd/ShaderSharedStructures.h.
#ifndef SHADER_STREAMS_H
#define SHADER_STREAMS_H

#define STREAM_POSITION 0
#define STREAM_NORMAL 1
#define STREAM_TEXCOORD0 2
#define STREAM_TEXCOORD1 3
#define STREAM_TEXCOORD2 4
#define STREAM_TEXCOORD3 5
#define STREAM_TANGENT 6
#define STREAM_COLOUR 7
#define STREAM_BLENDWEIGHTS 8
#define STREAM_BLENDINDICES 9
#define STREAM_INSTANCEDATA 10
#define STREAM_COUNT 11

#define STREAM_MASK(stream) (1u << (stream))

#endif // SHADER_STREAMS_H
