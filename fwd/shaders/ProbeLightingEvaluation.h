// Built-in header of "ProbeLightingShader": the techniques that evaluate and show the probes.
#ifndef PROBELIGHTINGEVALUATION_H
#define PROBELIGHTINGEVALUATION_H

#endif
