/*
 * Fills a CloudConfig by looking up each field in DeploymentConfig under its "cloud/" or "mail/"
 * name; values are trimmed, so one made of blanks alone comes out empty and counts as not
 * configured.
 */
#include "cloud/cloudconfig.h"

#include "foundation/deploymentconfig.h"

CloudConfig CloudConfig::read()
{
    auto v = [](const char* key) { return DeploymentConfig::value(QLatin1String(key)).trimmed(); };
    CloudConfig c;
    c.endpoint = v("cloud/endpoint");
    c.accountBucket = v("cloud/accountBucket");
    c.codesBucket = v("cloud/codesBucket");
    c.connectivityUrl = v("cloud/connectivityUrl");
    c.newsUrl = v("cloud/newsUrl");
    c.emailCheckKey = v("cloud/emailCheckKey");
    c.emailCheckHost = v("cloud/emailCheckHost");
    c.mailValidationKey = v("mail/validationKey");
    c.mailApiHost = v("mail/apiHost");
    c.mailDomain = v("mail/domain");
    c.noReplySender = v("mail/noReplySender");
    c.noticeSender = v("mail/noticeSender");
    c.supportAddress = v("mail/supportAddress");
    c.supportSender = v("mail/supportSender");
    return c;
}
