// Built-in header of "ProbeLightingShader": the techniques that fill the probe maps.
#ifndef PROBELIGHTINGMAPS_H
#define PROBELIGHTINGMAPS_H

#endif
