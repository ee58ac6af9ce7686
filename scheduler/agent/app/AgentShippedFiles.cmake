# Run by the install step: writes the agent's D-Bus activation file naming the installed
# program as one single-quoted word (the bus splits the Exec line as a shell would; a
# single quote is written as '\''), so that a prefix holding blanks or quotes starts the
# right file.
# In: TV_AGENT_BUS_NAME, TV_AGENT_PROGRAM (the installed program), TV_TEMPLATE (the .in
# file), TV_SHIPPED (where the file goes).
string(REPLACE "'" "'\\''" quoted "${TV_AGENT_PROGRAM}")
set(TV_AGENT_EXEC "'${quoted}'")
configure_file("${TV_TEMPLATE}" "${TV_SHIPPED}/${TV_AGENT_BUS_NAME}.service" @ONLY)
