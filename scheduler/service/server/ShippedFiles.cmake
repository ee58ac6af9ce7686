# Run by the install step: writes the systemd user unit and the D-Bus activation file that
# start the installed program, its path written as each format wants it, so that a prefix
# holding blanks, quotes, "%" or "$" starts the right file.
# In: TV_SCHEDULER_BUS_NAME, TV_SCHEDULER_PROGRAM (the installed program), TV_TEMPLATES (the
# folder of the .in files), TV_SHIPPED (where the files go).

# systemd: one double-quoted word; backslash and double quote escaped, specifiers ("%") and
# variables ("$") doubled.
string(REPLACE "\\" "\\\\" quoted "${TV_SCHEDULER_PROGRAM}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "$" "$$" quoted "${quoted}")
set(TV_SCHEDULER_EXEC_START "\"${quoted}\"")

# D-Bus: the Exec line is split as a shell would; one single-quoted word, a single quote
# written as '\''.
string(REPLACE "'" "'\\''" quoted "${TV_SCHEDULER_PROGRAM}")
set(TV_SCHEDULER_EXEC "'${quoted}'")

configure_file("${TV_TEMPLATES}/CorvaneScheduler.service.in" "${TV_SHIPPED}/CorvaneScheduler.service" @ONLY)
configure_file("${TV_TEMPLATES}/scheduler-dbus.service.in" "${TV_SHIPPED}/${TV_SCHEDULER_BUS_NAME}.service" @ONLY)
