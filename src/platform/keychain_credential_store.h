#pragma once

#include <optional>
#include <string>

#include "core/base/credentials.h"

namespace pos {

// Secrets in the platform's store (Secret Service, Credential Manager,
// Keychain) under the service "VelmoraPOS". Each call runs its job to the end
// in a local event loop, so a QCoreApplication must exist. Never falls back to
// a clear-text file.
class KeychainCredentialStore final : public CredentialStore {
  public:
    static constexpr const char* SERVICE_NAME = "VelmoraPOS";

    std::optional<std::string> read(const std::string& entry) override;
    bool write(const std::string& entry, const std::string& secret) override;
    bool remove(const std::string& entry) override;
};

}  // namespace pos
