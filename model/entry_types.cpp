#include "model/bib_database.h"
