// Built-in header: Perlin noise over the permutation textures (PERMTEXTURE, PERMTEXTURE2D, PERMGRADTEXTURE, GRADTEXTURE4D).
// Its functions arrive with the effects that use them; until then it declares nothing.
#ifndef PERLINSHADER_H
#define PERLINSHADER_H

#endif // PERLINSHADER_H
