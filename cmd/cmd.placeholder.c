/* keeps the command helper library non-empty while cmd/ holds only the two mains */
