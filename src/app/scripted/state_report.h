// The drill and lesson variables as the replay tool's `state` answer prints them.
#pragma once

#include <string>

namespace scripted {

// "state NAME currentCard=N lessonCounter=N missedLast=N reviewCursor=N cardCount=N
// fontSize=N auto=0|1 keepGoing=0|1"
std::string stateLine();
// "priorities P0 P1 ..." for the cards in memory.
std::string prioritiesLine();

}  // namespace scripted
