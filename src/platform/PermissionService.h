#pragma once

namespace corvane {

// The host asks for its permissions itself; the application has nothing to ask of it yet, so the
// contract holds no operation.
class PermissionService {
  public:
    virtual ~PermissionService() = default;
};

}  // namespace corvane
