#include "app/document_base.h"
