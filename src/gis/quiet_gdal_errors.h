// While one of these lives, GDAL's messages on this thread are kept (for
// CPLGetLastErrorMsg) but not printed to standard error, so that a failure
// reaches the user as the one message of the GisError that reports it.
#pragma once

#include <cpl_error.h>

namespace trelvane::gis {

class QuietGdalErrors {
  public:
    QuietGdalErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

}  // namespace trelvane::gis
