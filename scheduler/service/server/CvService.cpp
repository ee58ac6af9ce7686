// CvService: the task scheduler's service program (modes in SchedulerProgram.h).
#include "SchedulerProgram.h"

int main(int argc, char** argv) {
  return RunSchedulerProgram(argc, argv);
}
