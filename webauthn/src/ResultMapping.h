#pragma once

// libfido2 results as the wrapper reports them. The two ceremonies map differently: only an
// assertion can lack credentials or meet an authenticator without PIN, only a credential can
// be excluded or ask for an option the authenticator refuses.
namespace webauthn {

int assertionResult(int fidoResult);
int credentialResult(int fidoResult);

// A PIN that one authenticator refused must not be tried on the next: each try burns one of
// that authenticator's retries.
bool pinWasRefused(int fidoResult);

}  // namespace webauthn
