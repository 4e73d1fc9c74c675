// Built-in header: fast noise over the 3D noise and hash textures (NOISE3DTEXTURE, HASHNOISETEXTURE).
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef FASTPERLINSHADER_H
#define FASTPERLINSHADER_H

#endif // FASTPERLINSHADER_H
