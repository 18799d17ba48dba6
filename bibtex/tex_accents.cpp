#include "bibtex/tex_accents.h"
