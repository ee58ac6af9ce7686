#pragma once
// The destination connection's rules over TMyDestinationValues, free of widgets: how the
// values go into the target's database object and whether that object would open another
// connection than the values describe. The transfer type page's connection frames read
// their widgets into the values and call these, and so does the wizard's controller, so
// that the tunnel's port check and the comparison exist once. UI thread only.
#include "MyProjectMapping.h"

class TMetaDatabase;

// Which of the values a connection frame holds: the tunnel (its frame and switch), the
// compression switch and the database name. Host, port, login and password always count.
struct TDestinationParts {
  bool SSH = true;
  bool Compression = true;
  bool DBName = true;
};

// The tunnel port of the values as a number; raises EConvertError naming a text that is no
// whole number from 0 to 2147483647 (blanks around it are ignored).
int DestinationSSHPort(const std::string& text);

// Host, port, login and password into the database; when the tunnel counts and the database
// takes tunnel settings, its switch and, when it is on, its host, port (checked as above),
// login, password, key-file flag and key file; a MySQL database takes the compression; and
// the database name. A tunnel that is off leaves the database's other tunnel settings; a
// bad tunnel port raises before anything is changed.
void ApplyDestination(const TMyDestinationValues& values, TMetaDatabase& database,
                      const TDestinationParts& parts = TDestinationParts());

// True when the connection the database would open is not the one the values describe:
// host, port, login or password differ (exact text); the tunnel, when it counts and the
// database takes tunnel settings, is switched otherwise or, when both are on, differs in
// host, port (the database's number as decimal text), login, password, key-file flag or key
// file; or the database name differs (exact text). Compression is no part of it.
bool DestinationDiffers(const TMyDestinationValues& values, const TMetaDatabase& database,
                        const TDestinationParts& parts = TDestinationParts());
