#include "ui/accessibility.h"

namespace varianza::ui {

// UI Automation: a notification the window raises itself.
const ResultsAnnouncer kPlatformResultsAnnouncer = ResultsAnnouncer::RaisedNotification;

} // namespace varianza::ui
