// The start screen and the screen between lessons: the list of decks in the current directory.
#pragma once

void enterFileChooser();
void chooseFile();
void selectNextFile();
void selectPreviousFile();
