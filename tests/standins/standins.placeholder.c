/* keeps the stand-in library non-empty until the first stand-in lands */
