#include "ui/dialogs/OVTaskHandler.h"

OVTaskHandler sDefaultTaskHandler;
