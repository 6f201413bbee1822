#pragma once

#include <string>

#include "diagnostics/DiagnosticEvent.h"
#include "diagnostics/LogTextRedaction.h"

namespace corvane {

// One event as one compact JSON line (without the line feed), keys in the order timestamp,
// category, name, severity, recordedAt, properties; times in UTC with "Z"; top-level text
// properties redacted. Throws DiagnosticEncodingError when the event cannot be written.
class LogLineEncoder {
  public:
    explicit LogLineEncoder(LogTextRedaction redaction = {});

    std::string encode(const DiagnosticEvent& event, Instant recordedAt) const;

  private:
    LogTextRedaction redaction_;
};

}  // namespace corvane
