#pragma once
// The system's error numbers in the user's language: the system's own texts are English, and
// they would stand inside Russian sentences.

#include "i18n/message.h"

namespace lomvara {

// A short lower-case reason, to follow "не удалось ...: ". The errors a user can meet have
// their own wording; any other keeps its number and the system's text.
Message SystemErrorText(int error);

}  // namespace lomvara
