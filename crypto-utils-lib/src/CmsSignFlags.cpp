/*
 * Starts from CMS_PARTIAL and ORs in one flag per option; text counts only together with detached,
 * so text alone adds nothing.
 */
#include "CmsSignFlags.h"

#include <openssl/cms.h>

unsigned int cmsSignFlags(bool binary, bool detached, bool text)
{
    unsigned int flags = CMS_PARTIAL;
    if (detached) {
        flags |= CMS_DETACHED;
    }
    if (binary) {
        flags |= CMS_BINARY;
    }
    if (detached && text) {
        flags |= CMS_TEXT;
    }
    return flags;
}
