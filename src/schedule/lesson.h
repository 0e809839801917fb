// Card selection within a lesson: the first card, the next weakest card, the review of misses.
#pragma once

enum NextCard : int { NextCardChosen = 0, LessonOver = 1 };

void resetLesson();
void pickFirstCard();        // requires cardCount >= 1
void creditCurrentCard();
void queueMissedCard();
NextCard advanceToNextCard();
