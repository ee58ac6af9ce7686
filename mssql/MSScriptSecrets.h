#pragma once
// Secrets in the scripts of the SQL Server model. A script never carries a password in
// clear: where a statement needs one (an application role's), it names a script
// parameter in the sqlcmd form, "$(AppRolePassword_<role>)", that a user running the
// script elsewhere gives with sqlcmd -v. When the model runs a script itself it asks its
// caller for each such parameter just before the script runs, writes the answer as an
// N'...' literal into the text sent to the server only, and keeps it out of every error
// message. Pure functions; any thread.
#include <functional>
#include <string>
#include <vector>

// Asked for the value of a secret parameter: its name and a prompt naming what it is for
// ("Password of application role 'r'"); false when no value is given.
using TMSSecretEvent = std::function<bool(const std::string& parameter, const std::string& prompt, std::string& value)>;

// "$(AppRolePassword_<role>)", the role name with every character outside A-Z, a-z and 0-9
// written as "_" and two hexadecimal digits, so that the parameter names one role only.
std::string AppRolePasswordParameter(const std::string& roleName);

// The script with every secret parameter replaced by the literal of its value; the
// values given go to secrets. Raises, naming the parameter, when one is asked for and
// not given (nothing has run then). A script without such parameters comes back as it is.
std::string ResolveScriptSecrets(const std::string& script, const TMSSecretEvent& ask,
                                 std::vector<std::string>& secrets);
// The text with every secret (as a literal, and of four characters or more also as it
// stands) replaced by stars.
std::string MaskScriptSecrets(const std::string& text, const std::vector<std::string>& secrets);
