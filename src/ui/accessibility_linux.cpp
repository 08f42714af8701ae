#include "ui/accessibility.h"

namespace varianza::ui {

// AT-SPI: a notification object that appears on the accessibility bus.
const ResultsAnnouncer kPlatformResultsAnnouncer = ResultsAnnouncer::NotificationObject;

} // namespace varianza::ui
