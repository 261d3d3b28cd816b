#pragma once

// OpenSSL CMS flags of a signature: CMS_PARTIAL always (the signer is added after CMS_sign),
// CMS_DETACHED when detached, CMS_BINARY when binary, CMS_TEXT when detached and text.
unsigned int cmsSignFlags(bool binary, bool detached, bool text);
