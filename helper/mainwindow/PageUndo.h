#pragma once

class DrawScene;

// Every finished change the page reports (a shape added, moved, turned,
// resized, bent or removed) becomes a step of the page's own undo history.
// A change already on screen is recorded with a first redo that does
// nothing; resize and bend drags merge into one step per drag.
void recordPageChanges(DrawScene *page);
