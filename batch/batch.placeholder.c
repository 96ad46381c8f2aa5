/* keeps the batch library non-empty until its first unit lands */
