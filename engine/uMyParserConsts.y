/* MySQL statement grammar of the definition parser (uMyParser).
 *
 * bison makes the LALR(1) tables from this file; the parser's own driver in
 * uMyParser.cpp runs them over the token codes of uMyLexer. The %token lines
 * below are the one place where token codes are defined: the lexer takes its
 * keyword table and every code it returns from them. Actions are empty: the
 * driver attaches its name-collecting work to the rules of table_ident,
 * proc_ident, func_ident and udf_call.
 */
%require "3.6"
%define api.prefix {mydef}
%define parse.error verbose
%token-table
/* Every shift/reduce conflict is resolved by shifting, which reads the longest
   construct: an operator after an operand, a type's length or character set, a
   clause that may follow a statement nested in an event body. A change to the
   grammar that adds one makes the build fail until the count is checked. */
%expect 154

%code {
static int mydeflex(void);
static void mydeferror(const char*);
}

%token END_OF_INPUT 258 "end of input"
%token ABORT_SYM 259 "invalid token"
%token KW_ACCESSIBLE 260 "ACCESSIBLE"
%token KW_ACTION 261 "ACTION"
%token KW_ADD 262 "ADD"
%token KW_AFTER 263 "AFTER"
%token KW_AGAINST 264 "AGAINST"
%token KW_AGGREGATE 265 "AGGREGATE"
%token KW_ALGORITHM 266 "ALGORITHM"
%token KW_ALL 267 "ALL"
%token KW_ALTER 268 "ALTER"
%token KW_ANALYZE 269 "ANALYZE"
%token KW_AND 270 "AND"
%token AND_AND 271 "&&"
%token KW_ANY 272 "ANY"
%token KW_AS 273 "AS"
%token KW_ASC 274 "ASC"
%token KW_ASCII 275 "ASCII"
%token KW_ASENSITIVE 276 "ASENSITIVE"
%token KW_AT 277 "AT"
%token KW_AUTHORS 278 "AUTHORS"
%token KW_AUTOEXTEND_SIZE 279 "AUTOEXTEND_SIZE"
%token KW_AUTO_INCREMENT 280 "AUTO_INCREMENT"
%token KW_AVG 281 "AVG"
%token KW_AVG_ROW_LENGTH 282 "AVG_ROW_LENGTH"
%token KW_BACKUP 283 "BACKUP"
%token KW_BDB 284 "BDB"
%token KW_BEFORE 285 "BEFORE"
%token KW_BEGIN 286 "BEGIN"
%token KW_BERKELEYDB 287 "BERKELEYDB"
%token KW_BETWEEN 288 "BETWEEN"
%token KW_BIGINT 289 "BIGINT"
%token KW_BINARY 290 "BINARY"
%token KW_BINLOG 291 "BINLOG"
%token KW_BIT 292 "BIT"
%token KW_BLOB 293 "BLOB"
%token KW_BOOL 294 "BOOL"
%token KW_BOOLEAN 295 "BOOLEAN"
%token KW_BOTH 296 "BOTH"
%token KW_BTREE 297 "BTREE"
%token KW_BY 298 "BY"
%token KW_BYTE 299 "BYTE"
%token KW_CACHE 300 "CACHE"
%token KW_CALL 301 "CALL"
%token KW_CASCADE 302 "CASCADE"
%token KW_CASCADED 303 "CASCADED"
%token KW_CASE 304 "CASE"
%token KW_CHAIN 305 "CHAIN"
%token KW_CHANGE 306 "CHANGE"
%token KW_CHANGED 307 "CHANGED"
%token KW_CHAR 308 "CHAR"
%token KW_CHARACTER 309 "CHARACTER"
%token KW_CHARSET 310 "CHARSET"
%token KW_CHECK 311 "CHECK"
%token KW_CHECKSUM 312 "CHECKSUM"
%token KW_CIPHER 313 "CIPHER"
%token KW_CLIENT 314 "CLIENT"
%token KW_CLOSE 315 "CLOSE"
%token KW_COALESCE 316 "COALESCE"
%token KW_CODE 317 "CODE"
%token KW_COLLATE 318 "COLLATE"
%token KW_COLLATION 319 "COLLATION"
%token KW_COLUMN 320 "COLUMN"
%token KW_COLUMNS 321 "COLUMNS"
%token KW_COMMENT 322 "COMMENT"
%token KW_COMMIT 323 "COMMIT"
%token KW_COMMITTED 324 "COMMITTED"
%token KW_COMPACT 325 "COMPACT"
%token KW_COMPLETION 326 "COMPLETION"
%token KW_COMPRESSED 327 "COMPRESSED"
%token KW_CONCURRENT 328 "CONCURRENT"
%token KW_CONDITION 329 "CONDITION"
%token KW_CONNECTION 330 "CONNECTION"
%token KW_CONSISTENT 331 "CONSISTENT"
%token KW_CONSTRAINT 332 "CONSTRAINT"
%token KW_CONTAINS 333 "CONTAINS"
%token KW_CONTINUE 334 "CONTINUE"
%token KW_CONVERT 335 "CONVERT"
%token KW_CREATE 336 "CREATE"
%token KW_CROSS 337 "CROSS"
%token KW_CUBE 338 "CUBE"
%token KW_CURRENT_DATE 339 "CURRENT_DATE"
%token KW_CURRENT_TIME 340 "CURRENT_TIME"
%token KW_CURRENT_TIMESTAMP 341 "CURRENT_TIMESTAMP"
%token KW_CURRENT_USER 342 "CURRENT_USER"
%token KW_CURSOR 343 "CURSOR"
%token KW_DATA 344 "DATA"
%token KW_DATABASE 345 "DATABASE"
%token KW_DATABASES 346 "DATABASES"
%token KW_DATAFILE 347 "DATAFILE"
%token KW_DATE 348 "DATE"
%token KW_DATETIME 349 "DATETIME"
%token KW_DAY 350 "DAY"
%token KW_DAY_HOUR 351 "DAY_HOUR"
%token KW_DAY_MICROSECOND 352 "DAY_MICROSECOND"
%token KW_DAY_MINUTE 353 "DAY_MINUTE"
%token KW_DAY_SECOND 354 "DAY_SECOND"
%token KW_DEALLOCATE 355 "DEALLOCATE"
%token KW_DEC 356 "DEC"
%token KW_DECIMAL 357 "DECIMAL"
%token KW_DECLARE 358 "DECLARE"
%token KW_DEFAULT 359 "DEFAULT"
%token KW_DEFINER 360 "DEFINER"
%token KW_DELAYED 361 "DELAYED"
%token KW_DELAY_KEY_WRITE 362 "DELAY_KEY_WRITE"
%token KW_DELETE 363 "DELETE"
%token KW_DESC 364 "DESC"
%token DECIMAL_NUM 365 "decimal number"
%token KW_DESCRIBE 366 "DESCRIBE"
%token KW_DES_KEY_FILE 367 "DES_KEY_FILE"
%token KW_DETERMINISTIC 368 "DETERMINISTIC"
%token KW_DIRECTORY 369 "DIRECTORY"
%token KW_DISABLE 370 "DISABLE"
%token KW_DISCARD 371 "DISCARD"
%token KW_DISK 372 "DISK"
%token KW_DISTINCT 373 "DISTINCT"
%token KW_DISTINCTROW 374 "DISTINCTROW"
%token KW_DIV 375 "DIV"
%token KW_DO 376 "DO"
%token KW_DOUBLE 377 "DOUBLE"
%token KW_DROP 378 "DROP"
%token KW_DUAL 379 "DUAL"
%token KW_DUMPFILE 380 "DUMPFILE"
%token KW_DUPLICATE 381 "DUPLICATE"
%token KW_DYNAMIC 382 "DYNAMIC"
%token KW_EACH 383 "EACH"
%token KW_ELSE 384 "ELSE"
%token KW_ELSEIF 385 "ELSEIF"
%token KW_ENABLE 386 "ENABLE"
%token KW_ENCLOSED 387 "ENCLOSED"
%token KW_END 388 "END"
%token KW_ENDS 389 "ENDS"
%token KW_ENGINE 390 "ENGINE"
%token KW_ENGINES 391 "ENGINES"
%token KW_ENUM 392 "ENUM"
%token KW_ERRORS 393 "ERRORS"
%token KW_ESCAPE 394 "ESCAPE"
%token KW_ESCAPED 395 "ESCAPED"
%token KW_EVENT 396 "EVENT"
%token KW_EVENTS 397 "EVENTS"
%token KW_EVERY 398 "EVERY"
%token KW_EXECUTE 399 "EXECUTE"
%token KW_EXISTS 400 "EXISTS"
%token KW_EXIT 401 "EXIT"
%token KW_EXPANSION 402 "EXPANSION"
%token KW_EXPLAIN 403 "EXPLAIN"
%token KW_EXTENDED 404 "EXTENDED"
%token EQ 405 "="
%token EQUAL_SYM 406 "<=>"
%token KW_EXTENT_SIZE 407 "EXTENT_SIZE"
%token KW_FALSE 408 "FALSE"
%token KW_FAST 409 "FAST"
%token KW_FETCH 410 "FETCH"
%token KW_FIELDS 411 "FIELDS"
%token KW_FILE 412 "FILE"
%token KW_FIRST 413 "FIRST"
%token KW_FIXED 414 "FIXED"
%token KW_FLOAT 415 "FLOAT"
%token KW_FLOAT4 416 "FLOAT4"
%token KW_FLOAT8 417 "FLOAT8"
%token KW_FLUSH 418 "FLUSH"
%token KW_FOR 419 "FOR"
%token KW_FORCE 420 "FORCE"
%token KW_FOREIGN 421 "FOREIGN"
%token KW_FOUND 422 "FOUND"
%token KW_FRAC_SECOND 423 "FRAC_SECOND"
%token KW_FROM 424 "FROM"
%token KW_FULL 425 "FULL"
%token KW_FULLTEXT 426 "FULLTEXT"
%token KW_FUNCTION 427 "FUNCTION"
%token FLOAT_NUM 428 "float number"
%token KW_GEOMETRY 429 "GEOMETRY"
%token KW_GEOMETRYCOLLECTION 430 "GEOMETRYCOLLECTION"
%token KW_GET_FORMAT 431 "GET_FORMAT"
%token KW_GLOBAL 432 "GLOBAL"
%token KW_GOTO 433 "GOTO"
%token KW_GRANT 434 "GRANT"
%token KW_GRANTS 435 "GRANTS"
%token KW_GROUP 436 "GROUP"
%token KW_HANDLER 437 "HANDLER"
%token KW_HASH 438 "HASH"
%token KW_HAVING 439 "HAVING"
%token KW_HELP 440 "HELP"
%token KW_HIGH_PRIORITY 441 "HIGH_PRIORITY"
%token KW_HOSTS 442 "HOSTS"
%token KW_HOUR 443 "HOUR"
%token KW_HOUR_MICROSECOND 444 "HOUR_MICROSECOND"
%token KW_HOUR_MINUTE 445 "HOUR_MINUTE"
%token GE 446 ">="
%token KW_HOUR_SECOND 447 "HOUR_SECOND"
%token KW_IDENTIFIED 448 "IDENTIFIED"
%token KW_IF 449 "IF"
%token KW_IGNORE 450 "IGNORE"
%token KW_IMPORT 451 "IMPORT"
%token KW_IN 452 "IN"
%token KW_INDEX 453 "INDEX"
%token KW_INDEXES 454 "INDEXES"
%token KW_INFILE 455 "INFILE"
%token KW_INITIAL_SIZE 456 "INITIAL_SIZE"
%token KW_INNER 457 "INNER"
%token KW_INNOBASE 458 "INNOBASE"
%token KW_INNODB 459 "INNODB"
%token KW_INOUT 460 "INOUT"
%token GT_SYM 461 ">"
%token KW_INSENSITIVE 462 "INSENSITIVE"
%token KW_INSERT 463 "INSERT"
%token KW_INSERT_METHOD 464 "INSERT_METHOD"
%token KW_INSTALL 465 "INSTALL"
%token HEX_NUM 466 "hexadecimal literal"
%token KW_INT 467 "INT"
%token KW_INT1 468 "INT1"
%token KW_INT2 469 "INT2"
%token KW_INT3 470 "INT3"
%token KW_INT4 471 "INT4"
%token KW_INT8 472 "INT8"
%token IDENT 473 "identifier"
%token KW_INTEGER 474 "INTEGER"
%token IDENT_QUOTED 475 "quoted identifier"
%token KW_INTERVAL 476 "INTERVAL"
%token KW_INTO 477 "INTO"
%token KW_INVOKER 478 "INVOKER"
%token KW_IO_THREAD 479 "IO_THREAD"
%token KW_IS 480 "IS"
%token KW_ISOLATION 481 "ISOLATION"
%token KW_ISSUER 482 "ISSUER"
%token KW_ITERATE 483 "ITERATE"
%token KW_JOIN 484 "JOIN"
%token KW_KEY 485 "KEY"
%token KW_KEYS 486 "KEYS"
%token KW_KILL 487 "KILL"
%token KW_LABEL 488 "LABEL"
%token KW_LANGUAGE 489 "LANGUAGE"
%token KW_LAST 490 "LAST"
%token KW_LEADING 491 "LEADING"
%token KW_LEAVE 492 "LEAVE"
%token KW_LEAVES 493 "LEAVES"
%token KW_LEFT 494 "LEFT"
%token KW_LESS 495 "LESS"
%token KW_LEVEL 496 "LEVEL"
%token KW_LIKE 497 "LIKE"
%token KW_LIMIT 498 "LIMIT"
%token KW_LINEAR 499 "LINEAR"
%token KW_LINES 500 "LINES"
%token KW_LINESTRING 501 "LINESTRING"
%token KW_LIST 502 "LIST"
%token KW_LOAD 503 "LOAD"
%token KW_LOCAL 504 "LOCAL"
%token KW_LOCALTIME 505 "LOCALTIME"
%token KW_LOCALTIMESTAMP 506 "LOCALTIMESTAMP"
%token LE 507 "<="
%token KW_LOCK 508 "LOCK"
%token KW_LOCKS 509 "LOCKS"
%token KW_LOGFILE 510 "LOGFILE"
%token KW_LOGS 511 "LOGS"
%token KW_LONG 512 "LONG"
%token KW_LONGBLOB 513 "LONGBLOB"
%token KW_LONGTEXT 514 "LONGTEXT"
%token LEX_HOSTNAME 515 "host name"
%token KW_LOOP 516 "LOOP"
%token KW_LOW_PRIORITY 517 "LOW_PRIORITY"
%token KW_MASTER 518 "MASTER"
%token KW_MASTER_CONNECT_RETRY 519 "MASTER_CONNECT_RETRY"
%token KW_MASTER_HOST 520 "MASTER_HOST"
%token KW_MASTER_LOG_FILE 521 "MASTER_LOG_FILE"
%token KW_MASTER_LOG_POS 522 "MASTER_LOG_POS"
%token KW_MASTER_PASSWORD 523 "MASTER_PASSWORD"
%token KW_MASTER_PORT 524 "MASTER_PORT"
%token KW_MASTER_SERVER_ID 525 "MASTER_SERVER_ID"
%token KW_MASTER_SSL 526 "MASTER_SSL"
%token KW_MASTER_SSL_CA 527 "MASTER_SSL_CA"
%token KW_MASTER_SSL_CAPATH 528 "MASTER_SSL_CAPATH"
%token KW_MASTER_SSL_CERT 529 "MASTER_SSL_CERT"
%token KW_MASTER_SSL_CIPHER 530 "MASTER_SSL_CIPHER"
%token KW_MASTER_SSL_KEY 531 "MASTER_SSL_KEY"
%token KW_MASTER_USER 532 "MASTER_USER"
%token KW_MATCH 533 "MATCH"
%token LONG_NUM 534 "long integer"
%token KW_MAXVALUE 535 "MAXVALUE"
%token KW_MAX_CONNECTIONS_PER_HOUR 536 "MAX_CONNECTIONS_PER_HOUR"
%token KW_MAX_QUERIES_PER_HOUR 537 "MAX_QUERIES_PER_HOUR"
%token LT 538 "<"
%token KW_MAX_ROWS 539 "MAX_ROWS"
%token KW_MAX_SIZE 540 "MAX_SIZE"
%token KW_MAX_UPDATES_PER_HOUR 541 "MAX_UPDATES_PER_HOUR"
%token KW_MAX_USER_CONNECTIONS 542 "MAX_USER_CONNECTIONS"
%token KW_MEDIUM 543 "MEDIUM"
%token KW_MEDIUMBLOB 544 "MEDIUMBLOB"
%token KW_MEDIUMINT 545 "MEDIUMINT"
%token KW_MEDIUMTEXT 546 "MEDIUMTEXT"
%token KW_MEMORY 547 "MEMORY"
%token KW_MERGE 548 "MERGE"
%token KW_MICROSECOND 549 "MICROSECOND"
%token KW_MIDDLEINT 550 "MIDDLEINT"
%token KW_MIGRATE 551 "MIGRATE"
%token KW_MINUTE 552 "MINUTE"
%token KW_MINUTE_MICROSECOND 553 "MINUTE_MICROSECOND"
%token KW_MINUTE_SECOND 554 "MINUTE_SECOND"
%token KW_MIN_ROWS 555 "MIN_ROWS"
%token KW_MOD 556 "MOD"
%token KW_MODE 557 "MODE"
%token KW_MODIFIES 558 "MODIFIES"
%token KW_MODIFY 559 "MODIFY"
%token KW_MONTH 560 "MONTH"
%token KW_MULTILINESTRING 561 "MULTILINESTRING"
%token KW_MULTIPOINT 562 "MULTIPOINT"
%token KW_MULTIPOLYGON 563 "MULTIPOLYGON"
%token KW_MUTEX 564 "MUTEX"
%token KW_NAME 565 "NAME"
%token KW_NAMES 566 "NAMES"
%token KW_NATIONAL 567 "NATIONAL"
%token KW_NATURAL 568 "NATURAL"
%token KW_NCHAR 569 "NCHAR"
%token KW_NDB 570 "NDB"
%token KW_NDBCLUSTER 571 "NDBCLUSTER"
%token KW_NEW 572 "NEW"
%token KW_NEXT 573 "NEXT"
%token KW_NO 574 "NO"
%token KW_NODEGROUP 575 "NODEGROUP"
%token KW_NONE 576 "NONE"
%token KW_NO_WAIT 577 "NO_WAIT"
%token KW_NO_WRITE_TO_BINLOG 578 "NO_WRITE_TO_BINLOG"
%token KW_NULL 579 "NULL"
%token KW_NUMERIC 580 "NUMERIC"
%token KW_NVARCHAR 581 "NVARCHAR"
%token KW_OFFSET 582 "OFFSET"
%token KW_OLD_PASSWORD 583 "OLD_PASSWORD"
%token KW_ON 584 "ON"
%token KW_ONE 585 "ONE"
%token KW_ONE_SHOT 586 "ONE_SHOT"
%token KW_OPEN 587 "OPEN"
%token KW_OPTIMIZE 588 "OPTIMIZE"
%token KW_OPTION 589 "OPTION"
%token KW_OPTIONALLY 590 "OPTIONALLY"
%token KW_OR 591 "OR"
%token KW_ORDER 592 "ORDER"
%token KW_OUT 593 "OUT"
%token NCHAR_STRING 594 "national string"
%token KW_OUTER 595 "OUTER"
%token KW_OUTFILE 596 "OUTFILE"
%token NE 597 "<>"
%token KW_PACK_KEYS 598 "PACK_KEYS"
%token KW_PARSER 599 "PARSER"
%token KW_PARTIAL 600 "PARTIAL"
%token KW_PARTITION 601 "PARTITION"
%token NOT2_SYM 602 "NOT (high precedence)"
%token KW_NOT 603 "NOT"
%token KW_PARTITIONS 604 "PARTITIONS"
%token KW_PASSWORD 605 "PASSWORD"
%token KW_PHASE 606 "PHASE"
%token KW_PLUGIN 607 "PLUGIN"
%token NULL_ESC 608 "\\N"
%token NUM 609 "integer"
%token KW_POINT 610 "POINT"
%token KW_POLYGON 611 "POLYGON"
%token KW_PRECISION 612 "PRECISION"
%token KW_PREPARE 613 "PREPARE"
%token KW_PRESERVE 614 "PRESERVE"
%token KW_PREV 615 "PREV"
%token KW_PRIMARY 616 "PRIMARY"
%token KW_PRIVILEGES 617 "PRIVILEGES"
%token KW_PROCEDURE 618 "PROCEDURE"
%token KW_PROCESS 619 "PROCESS"
%token KW_PROCESSLIST 620 "PROCESSLIST"
%token OR2_SYM 621 "|| (concatenation)"
%token KW_PURGE 622 "PURGE"
%token OR_OR 623 "||"
%token KW_QUARTER 624 "QUARTER"
%token KW_QUERY 625 "QUERY"
%token KW_QUICK 626 "QUICK"
%token KW_RANGE 627 "RANGE"
%token KW_READ 628 "READ"
%token KW_READS 629 "READS"
%token KW_READ_ONLY 630 "READ_ONLY"
%token KW_READ_WRITE 631 "READ_WRITE"
%token KW_REAL 632 "REAL"
%token KW_REBUILD 633 "REBUILD"
%token KW_RECOVER 634 "RECOVER"
%token KW_REDOFILE 635 "REDOFILE"
%token KW_REDO_BUFFER_SIZE 636 "REDO_BUFFER_SIZE"
%token KW_REDUNDANT 637 "REDUNDANT"
%token KW_REFERENCES 638 "REFERENCES"
%token KW_REGEXP 639 "REGEXP"
%token KW_RELAY_LOG_FILE 640 "RELAY_LOG_FILE"
%token KW_RELAY_LOG_POS 641 "RELAY_LOG_POS"
%token KW_RELAY_THREAD 642 "RELAY_THREAD"
%token KW_RELEASE 643 "RELEASE"
%token KW_RELOAD 644 "RELOAD"
%token KW_RENAME 645 "RENAME"
%token KW_REORGANIZE 646 "REORGANIZE"
%token KW_REPAIR 647 "REPAIR"
%token KW_REPEAT 648 "REPEAT"
%token KW_REPEATABLE 649 "REPEATABLE"
%token KW_REPLACE 650 "REPLACE"
%token KW_REPLICATION 651 "REPLICATION"
%token KW_REQUIRE 652 "REQUIRE"
%token KW_RESET 653 "RESET"
%token KW_RESTORE 654 "RESTORE"
%token KW_RESTRICT 655 "RESTRICT"
%token KW_RESUME 656 "RESUME"
%token KW_RETURN 657 "RETURN"
%token KW_RETURNS 658 "RETURNS"
%token KW_REVOKE 659 "REVOKE"
%token KW_RIGHT 660 "RIGHT"
%token KW_RLIKE 661 "RLIKE"
%token KW_ROLLBACK 662 "ROLLBACK"
%token KW_ROLLUP 663 "ROLLUP"
%token KW_ROUTINE 664 "ROUTINE"
%token KW_ROW 665 "ROW"
%token KW_ROWS 666 "ROWS"
%token KW_ROW_FORMAT 667 "ROW_FORMAT"
%token KW_RTREE 668 "RTREE"
%token KW_SAVEPOINT 669 "SAVEPOINT"
%token KW_SCHEDULE 670 "SCHEDULE"
%token KW_SCHEMA 671 "SCHEMA"
%token KW_SCHEMAS 672 "SCHEMAS"
%token KW_SECOND 673 "SECOND"
%token KW_SECOND_MICROSECOND 674 "SECOND_MICROSECOND"
%token KW_SECURITY 675 "SECURITY"
%token KW_SELECT 676 "SELECT"
%token KW_SENSITIVE 677 "SENSITIVE"
%token KW_SEPARATOR 678 "SEPARATOR"
%token KW_SERIAL 679 "SERIAL"
%token KW_SERIALIZABLE 680 "SERIALIZABLE"
%token KW_SESSION 681 "SESSION"
%token KW_SET 682 "SET"
%token KW_SHARE 683 "SHARE"
%token KW_SHOW 684 "SHOW"
%token KW_SHUTDOWN 685 "SHUTDOWN"
%token KW_SIGNED 686 "SIGNED"
%token KW_SIMPLE 687 "SIMPLE"
%token KW_SLAVE 688 "SLAVE"
%token KW_SMALLINT 689 "SMALLINT"
%token KW_SNAPSHOT 690 "SNAPSHOT"
%token KW_SOME 691 "SOME"
%token KW_SONAME 692 "SONAME"
%token KW_SOUNDS 693 "SOUNDS"
%token KW_SPATIAL 694 "SPATIAL"
%token KW_SPECIFIC 695 "SPECIFIC"
%token KW_SQL 696 "SQL"
%token KW_SQLEXCEPTION 697 "SQLEXCEPTION"
%token KW_SQLSTATE 698 "SQLSTATE"
%token KW_SQLWARNING 699 "SQLWARNING"
%token KW_SQL_BIG_RESULT 700 "SQL_BIG_RESULT"
%token KW_SQL_BUFFER_RESULT 701 "SQL_BUFFER_RESULT"
%token KW_SQL_CACHE 702 "SQL_CACHE"
%token KW_SQL_CALC_FOUND_ROWS 703 "SQL_CALC_FOUND_ROWS"
%token KW_SQL_NO_CACHE 704 "SQL_NO_CACHE"
%token KW_SQL_SMALL_RESULT 705 "SQL_SMALL_RESULT"
%token KW_SQL_THREAD 706 "SQL_THREAD"
%token KW_SQL_TSI_DAY 707 "SQL_TSI_DAY"
%token KW_SQL_TSI_FRAC_SECOND 708 "SQL_TSI_FRAC_SECOND"
%token KW_SQL_TSI_HOUR 709 "SQL_TSI_HOUR"
%token KW_SQL_TSI_MINUTE 710 "SQL_TSI_MINUTE"
%token KW_SQL_TSI_MONTH 711 "SQL_TSI_MONTH"
%token SET_VAR 712 ":="
%token KW_SQL_TSI_QUARTER 713 "SQL_TSI_QUARTER"
%token SHIFT_LEFT 714 "<<"
%token SHIFT_RIGHT 715 ">>"
%token KW_SQL_TSI_SECOND 716 "SQL_TSI_SECOND"
%token KW_SQL_TSI_WEEK 717 "SQL_TSI_WEEK"
%token KW_SQL_TSI_YEAR 718 "SQL_TSI_YEAR"
%token KW_SSL 719 "SSL"
%token KW_START 720 "START"
%token KW_STARTING 721 "STARTING"
%token KW_STARTS 722 "STARTS"
%token KW_STATUS 723 "STATUS"
%token KW_STOP 724 "STOP"
%token KW_STORAGE 725 "STORAGE"
%token KW_STRAIGHT_JOIN 726 "STRAIGHT_JOIN"
%token KW_STRING 727 "STRING"
%token KW_SUBJECT 728 "SUBJECT"
%token KW_SUBPARTITION 729 "SUBPARTITION"
%token KW_SUBPARTITIONS 730 "SUBPARTITIONS"
%token KW_SUPER 731 "SUPER"
%token KW_SUSPEND 732 "SUSPEND"
%token KW_TABLE 733 "TABLE"
%token KW_TABLES 734 "TABLES"
%token KW_TABLESPACE 735 "TABLESPACE"
%token KW_TEMPORARY 736 "TEMPORARY"
%token KW_TEMPTABLE 737 "TEMPTABLE"
%token KW_TERMINATED 738 "TERMINATED"
%token KW_TEXT 739 "TEXT"
%token KW_THAN 740 "THAN"
%token KW_THEN 741 "THEN"
%token KW_TIME 742 "TIME"
%token KW_TIMESTAMP 743 "TIMESTAMP"
%token KW_TIMESTAMPADD 744 "TIMESTAMPADD"
%token KW_TIMESTAMPDIFF 745 "TIMESTAMPDIFF"
%token KW_TINYBLOB 746 "TINYBLOB"
%token KW_TINYINT 747 "TINYINT"
%token KW_TINYTEXT 748 "TINYTEXT"
%token KW_TO 749 "TO"
%token KW_TRAILING 750 "TRAILING"
%token KW_TRANSACTION 751 "TRANSACTION"
%token KW_TRIGGER 752 "TRIGGER"
%token KW_TRIGGERS 753 "TRIGGERS"
%token KW_TRUE 754 "TRUE"
%token KW_TRUNCATE 755 "TRUNCATE"
%token KW_TYPE 756 "TYPE"
%token KW_TYPES 757 "TYPES"
%token KW_UNCOMMITTED 758 "UNCOMMITTED"
%token KW_UNDEFINED 759 "UNDEFINED"
%token KW_UNDO 760 "UNDO"
%token KW_UNDOFILE 761 "UNDOFILE"
%token KW_UNDO_BUFFER_SIZE 762 "UNDO_BUFFER_SIZE"
%token KW_UNICODE 763 "UNICODE"
%token KW_UNINSTALL 764 "UNINSTALL"
%token TEXT_STRING 765 "string"
%token KW_UNION 766 "UNION"
%token KW_UNIQUE 767 "UNIQUE"
%token KW_UNKNOWN 768 "UNKNOWN"
%token KW_UNLOCK 769 "UNLOCK"
%token KW_UNSIGNED 770 "UNSIGNED"
%token KW_UNTIL 771 "UNTIL"
%token KW_UPDATE 772 "UPDATE"
%token KW_UPGRADE 773 "UPGRADE"
%token KW_USAGE 774 "USAGE"
%token KW_USE 775 "USE"
%token KW_USER 776 "USER"
%token KW_USER_RESOURCES 777 "USER_RESOURCES"
%token KW_USE_FRM 778 "USE_FRM"
%token KW_USING 779 "USING"
%token KW_UTC_DATE 780 "UTC_DATE"
%token KW_UTC_TIME 781 "UTC_TIME"
%token KW_UTC_TIMESTAMP 782 "UTC_TIMESTAMP"
%token KW_VALUE 783 "VALUE"
%token KW_VALUES 784 "VALUES"
%token KW_VARBINARY 785 "VARBINARY"
%token ULONGLONG_NUM 786 "unsigned long integer"
%token KW_VARCHAR 787 "VARCHAR"
%token KW_VARCHARACTER 788 "VARCHARACTER"
%token KW_VARIABLES 789 "VARIABLES"
%token KW_VARYING 790 "VARYING"
%token UNDERSCORE_CHARSET 791 "character set introducer"
%token KW_VIEW 792 "VIEW"
%token KW_WAIT 793 "WAIT"
%token KW_WARNINGS 794 "WARNINGS"
%token KW_WEEK 795 "WEEK"
%token KW_WHEN 796 "WHEN"
%token KW_WHERE 797 "WHERE"
%token KW_WHILE 798 "WHILE"
%token KW_WITH 799 "WITH"
%token KW_WORK 800 "WORK"
%token KW_WRITE 801 "WRITE"
%token KW_X509 802 "X509"
%token KW_XA 803 "XA"
%token KW_XOR 804 "XOR"
%token KW_YEAR 805 "YEAR"
%token KW_YEAR_MONTH 806 "YEAR_MONTH"
%token KW_ZEROFILL 807 "ZEROFILL"
%token F_GENERIC 808 "built-in function"
%token F_COUNT 809 "function COUNT"
%token F_AGGREGATE 810 "function aggregate function"
%token F_GROUP_CONCAT 811 "function GROUP_CONCAT"
%token F_CAST 812 "function CAST"
%token F_EXTRACT 813 "function EXTRACT"
%token F_POSITION 814 "function POSITION"
%token F_SUBSTRING 815 "function SUBSTRING"
%token F_TRIM 816 "function TRIM"
%token F_DATE_ADD 817 "function DATE_ADD"
%token KW_RECURSIVE 818 "RECURSIVE"
%token KW_OVER 819 "OVER"
%token KW_PRECEDING 820 "PRECEDING"
%token KW_FOLLOWING 821 "FOLLOWING"
%token KW_UNBOUNDED 822 "UNBOUNDED"
%token KW_CURRENT 823 "CURRENT"
%token KW_WINDOW 824 "WINDOW"

/* Precedence-only marks, never produced by the lexer. */
%token LOWEST_PREC 900 CONDITIONLESS_JOIN 901 NEG 902

%nonassoc LOWEST_PREC
%nonassoc KW_INTO
%left CONDITIONLESS_JOIN
%left KW_JOIN KW_INNER KW_CROSS KW_STRAIGHT_JOIN KW_NATURAL KW_LEFT KW_RIGHT KW_ON KW_USING
%right SET_VAR
%left KW_OR OR_OR
%left KW_XOR
%left KW_AND AND_AND
%right KW_NOT
%left KW_BETWEEN KW_CASE KW_WHEN KW_THEN KW_ELSE
%left EQ EQUAL_SYM GE GT_SYM LE LT NE KW_IS KW_LIKE KW_REGEXP KW_RLIKE KW_IN KW_SOUNDS
%left '|'
%left '&'
%left SHIFT_LEFT SHIFT_RIGHT
%left '-' '+'
%left '*' '/' '%' KW_DIV KW_MOD
%left '^'
%left OR2_SYM
%right NEG '~'
%right NOT2_SYM '!'
%right KW_BINARY KW_COLLATE
%left KW_INTERVAL

%%

/* The first statement of the text; the rest of the text is never read. */
query:
    statement END_OF_INPUT
  | statement ';'
  ;

statement:
    select_stmt
  | insert_stmt
  | replace_stmt
  | update_stmt
  | delete_stmt
  | with_clause insert_stmt
  | with_clause replace_stmt
  | with_clause update_stmt
  | with_clause delete_stmt
  | call_stmt
  | create_stmt
  | alter_stmt
  | drop_stmt
  | rename_stmt
  | truncate_stmt
  | set_stmt
  | do_stmt
  | transaction_stmt
  ;

/* ---- names ---- */

ident:
    IDENT
  | IDENT_QUOTED
  | keyword_ident
  ;

ident_or_text:
    ident
  | TEXT_STRING
  | LEX_HOSTNAME
  ;

/* Every table or view the statement names. */
table_ident:
    table_word
  | ident '.' ident
  ;

/* Before a blank and "(" a built-in function's name is lexed as the function;
   as a table name it is still a name (INSERT INTO log (a) ...). */
table_word:
    ident
  | F_GENERIC
  | F_COUNT
  | F_AGGREGATE
  | F_GROUP_CONCAT
  | F_CAST
  | F_EXTRACT
  | F_POSITION
  | F_SUBSTRING
  | F_TRIM
  | F_DATE_ADD
  ;

/* The procedure of CALL, CREATE PROCEDURE and DROP PROCEDURE. */
proc_ident:
    ident
  | ident '.' ident
  ;

/* The function of CREATE FUNCTION and DROP FUNCTION. */
func_ident:
    ident
  | ident '.' ident
  ;

/* Names that are never reported: triggers, events, labels, indexes. */
object_ident:
    ident
  | ident '.' ident
  ;

table_ident_list:
    table_ident
  | table_ident_list ',' table_ident
  ;

ident_list:
    ident
  | ident_list ',' ident
  ;

opt_paren_ident_list:
    %empty
  | '(' ident_list ')'
  ;

user:
    ident_or_text
  | ident_or_text '@' ident_or_text
  | KW_CURRENT_USER
  | KW_CURRENT_USER '(' ')'
  ;

/* ---- SELECT ---- */

select_stmt:
    query_expression opt_select_lock
  ;

query_expression:
    query_body opt_order_clause opt_limit_clause
  | with_clause query_body opt_order_clause opt_limit_clause
  ;

/* Common table expressions: their names are no tables of the database. */
with_clause:
    KW_WITH opt_recursive cte_list
  ;

opt_recursive:
    %empty
  | KW_RECURSIVE
  ;

cte_list:
    cte
  | cte_list ',' cte
  ;

cte:
    cte_name opt_paren_ident_list KW_AS '(' query_expression ')'
  ;

cte_name:
    ident
  ;

query_body:
    query_primary
  | query_body KW_UNION opt_union_option query_primary
  ;

opt_union_option:
    %empty
  | KW_ALL
  | KW_DISTINCT
  ;

query_primary:
    query_spec
  | '(' query_expression ')'
  ;

/* A subquery inside an expression starts with SELECT itself. */
subquery:
    subquery_body opt_order_clause opt_limit_clause
  | with_clause subquery_body opt_order_clause opt_limit_clause
  ;

subquery_body:
    query_spec
  | subquery_body KW_UNION opt_union_option query_primary
  ;

query_spec:
    KW_SELECT select_options select_item_list opt_into opt_from_part
  ;

opt_from_part:
    %empty %prec LOWEST_PREC
  | from_clause opt_where_clause opt_group_clause opt_having_clause opt_window_clause
  ;

/* Named windows that the OVER clauses of the select list refer to. */
opt_window_clause:
    %empty
  | KW_WINDOW window_definition_list
  ;

window_definition_list:
    window_definition
  | window_definition_list ',' window_definition
  ;

window_definition:
    ident KW_AS window_body
  ;

from_clause:
    KW_FROM table_reference_list
  | KW_FROM KW_DUAL
  ;

select_options:
    %empty
  | select_options select_option
  ;

select_option:
    KW_ALL
  | KW_DISTINCT
  | KW_DISTINCTROW
  | KW_HIGH_PRIORITY
  | KW_STRAIGHT_JOIN
  | KW_SQL_SMALL_RESULT
  | KW_SQL_BIG_RESULT
  | KW_SQL_BUFFER_RESULT
  | KW_SQL_CACHE
  | KW_SQL_NO_CACHE
  | KW_SQL_CALC_FOUND_ROWS
  ;

select_item_list:
    select_item
  | select_item_list ',' select_item
  ;

select_item:
    '*'
  | ident '.' '*'
  | ident '.' ident '.' '*'
  | expr opt_select_alias
  ;

opt_select_alias:
    %empty
  | ident
  | KW_AS ident
  | KW_AS TEXT_STRING
  ;

opt_into:
    %empty %prec LOWEST_PREC
  | KW_INTO into_target
  ;

into_target:
    KW_OUTFILE TEXT_STRING export_options
  | KW_DUMPFILE TEXT_STRING
  | into_var_list
  ;

into_var_list:
    into_var
  | into_var_list ',' into_var
  ;

into_var:
    ident
  | '@' ident_or_text
  ;

export_options:
    %empty
  | export_options export_option
  ;

export_option:
    KW_FIELDS
  | KW_COLUMNS
  | KW_LINES
  | KW_TERMINATED KW_BY TEXT_STRING
  | KW_OPTIONALLY KW_ENCLOSED KW_BY TEXT_STRING
  | KW_ENCLOSED KW_BY TEXT_STRING
  | KW_ESCAPED KW_BY TEXT_STRING
  | KW_STARTING KW_BY TEXT_STRING
  | KW_CHARACTER KW_SET ident_or_text
  ;

opt_where_clause:
    %empty
  | KW_WHERE expr
  ;

opt_group_clause:
    %empty
  | KW_GROUP KW_BY order_list opt_with_rollup
  ;

opt_with_rollup:
    %empty
  | KW_WITH KW_ROLLUP
  ;

opt_having_clause:
    %empty
  | KW_HAVING expr
  ;

opt_order_clause:
    %empty
  | KW_ORDER KW_BY order_list
  ;

order_list:
    order_item
  | order_list ',' order_item
  ;

order_item:
    expr opt_order_dir
  ;

opt_order_dir:
    %empty
  | KW_ASC
  | KW_DESC
  ;

opt_limit_clause:
    %empty
  | KW_LIMIT limit_value
  | KW_LIMIT limit_value ',' limit_value
  | KW_LIMIT limit_value KW_OFFSET limit_value
  ;

limit_value:
    NUM
  | LONG_NUM
  | ULONGLONG_NUM
  | ident
  | '?'
  ;

opt_select_lock:
    %empty
  | KW_FOR KW_UPDATE
  | KW_LOCK KW_IN KW_SHARE KW_MODE
  ;

/* ---- table references ---- */

table_reference_list:
    table_reference
  | table_reference_list ',' table_reference
  ;

table_reference:
    table_factor
  | joined_table
  ;

joined_table:
    table_reference inner_join table_factor %prec CONDITIONLESS_JOIN
  | table_reference inner_join table_factor KW_ON expr
  | table_reference inner_join table_factor KW_USING '(' ident_list ')'
  | table_reference outer_join table_factor KW_ON expr
  | table_reference outer_join table_factor KW_USING '(' ident_list ')'
  | table_reference KW_NATURAL opt_natural_side KW_JOIN table_factor
  ;

inner_join:
    KW_JOIN
  | KW_INNER KW_JOIN
  | KW_CROSS KW_JOIN
  | KW_STRAIGHT_JOIN
  ;

outer_join:
    KW_LEFT opt_outer KW_JOIN
  | KW_RIGHT opt_outer KW_JOIN
  ;

opt_natural_side:
    %empty
  | KW_LEFT opt_outer
  | KW_RIGHT opt_outer
  ;

opt_outer:
    %empty
  | KW_OUTER
  ;

table_factor:
    table_ident opt_table_alias opt_index_hints
  | '(' query_expression ')' opt_as ident
  | '(' table_reference_list ')'
  ;

opt_as:
    %empty
  | KW_AS
  ;

opt_table_alias:
    %empty
  | ident
  | KW_AS ident
  ;

opt_index_hints:
    %empty
  | opt_index_hints index_hint
  ;

index_hint:
    index_hint_kind index_or_key opt_index_hint_for '(' opt_ident_list ')'
  ;

index_hint_kind:
    KW_USE
  | KW_FORCE
  | KW_IGNORE
  ;

index_or_key:
    KW_INDEX
  | KW_KEY
  ;

opt_index_hint_for:
    %empty
  | KW_FOR KW_JOIN
  | KW_FOR KW_ORDER KW_BY
  | KW_FOR KW_GROUP KW_BY
  ;

opt_ident_list:
    %empty
  | ident_list
  | KW_PRIMARY
  ;

/* ---- expressions ---- */

expr:
    expr or expr %prec KW_OR
  | expr KW_XOR expr
  | expr and expr %prec KW_AND
  | KW_NOT expr %prec KW_NOT
  | bool_pri KW_IS opt_not truth_value %prec KW_IS
  | bool_pri
  ;

or:
    KW_OR
  | OR_OR
  ;

and:
    KW_AND
  | AND_AND
  ;

opt_not:
    %empty
  | KW_NOT
  ;

truth_value:
    KW_TRUE
  | KW_FALSE
  | KW_UNKNOWN
  ;

bool_pri:
    bool_pri KW_IS opt_not KW_NULL %prec KW_IS
  | bool_pri comp_op predicate %prec EQ
  | bool_pri comp_op all_or_any '(' subquery ')' %prec EQ
  | predicate
  ;

comp_op:
    EQ
  | EQUAL_SYM
  | GE
  | GT_SYM
  | LE
  | LT
  | NE
  ;

all_or_any:
    KW_ALL
  | KW_ANY
  | KW_SOME
  ;

predicate:
    bit_expr KW_IN '(' subquery ')'
  | bit_expr KW_NOT KW_IN '(' subquery ')'
  | bit_expr KW_IN '(' expr ')'
  | bit_expr KW_NOT KW_IN '(' expr ')'
  | bit_expr KW_IN '(' expr ',' expr_list ')'
  | bit_expr KW_NOT KW_IN '(' expr ',' expr_list ')'
  | bit_expr KW_BETWEEN bit_expr KW_AND predicate
  | bit_expr KW_NOT KW_BETWEEN bit_expr KW_AND predicate
  | bit_expr KW_SOUNDS KW_LIKE bit_expr
  | bit_expr KW_LIKE simple_expr opt_escape
  | bit_expr KW_NOT KW_LIKE simple_expr opt_escape
  | bit_expr regexp bit_expr
  | bit_expr KW_NOT regexp bit_expr
  | bit_expr
  ;

regexp:
    KW_REGEXP
  | KW_RLIKE
  ;

opt_escape:
    %empty
  | KW_ESCAPE simple_expr
  ;

bit_expr:
    bit_expr '|' bit_expr
  | bit_expr '&' bit_expr
  | bit_expr SHIFT_LEFT bit_expr
  | bit_expr SHIFT_RIGHT bit_expr
  | bit_expr '+' bit_expr
  | bit_expr '-' bit_expr
  | bit_expr '+' KW_INTERVAL expr interval_unit %prec '+'
  | bit_expr '-' KW_INTERVAL expr interval_unit %prec '-'
  | bit_expr '*' bit_expr
  | bit_expr '/' bit_expr
  | bit_expr '%' bit_expr
  | bit_expr KW_DIV bit_expr
  | bit_expr KW_MOD bit_expr
  | bit_expr '^' bit_expr
  | simple_expr
  ;

simple_expr:
    simple_ident
  | literal
  | '?'
  | variable
  | function_call
  | simple_expr KW_COLLATE ident_or_text %prec NEG
  | simple_expr OR2_SYM simple_expr
  | '+' simple_expr %prec NEG
  | '-' simple_expr %prec NEG
  | '~' simple_expr %prec NEG
  | NOT2_SYM simple_expr
  | '!' simple_expr %prec NEG
  | KW_BINARY simple_expr %prec NEG
  | '(' subquery ')'
  | '(' expr ')'
  | '(' expr ',' expr_list ')'
  | KW_ROW '(' expr ',' expr_list ')'
  | KW_EXISTS '(' subquery ')'
  | KW_MATCH match_columns KW_AGAINST '(' bit_expr opt_fulltext_modifier ')'
  | KW_CASE opt_expr when_list opt_else_expr KW_END
  | KW_INTERVAL expr interval_unit '+' expr %prec KW_INTERVAL
  | KW_DEFAULT '(' simple_ident ')'
  | KW_VALUES '(' simple_ident ')'
  | KW_VALUE '(' simple_ident ')'
  ;

match_columns:
    '(' match_column_list ')'
  | match_column_list
  ;

match_column_list:
    simple_ident
  | match_column_list ',' simple_ident
  ;

opt_fulltext_modifier:
    %empty
  | KW_IN KW_BOOLEAN KW_MODE
  | KW_IN IDENT KW_LANGUAGE KW_MODE
  | KW_WITH KW_QUERY KW_EXPANSION
  | KW_IN IDENT KW_LANGUAGE KW_MODE KW_WITH KW_QUERY KW_EXPANSION
  ;

opt_expr:
    %empty
  | expr
  ;

when_list:
    KW_WHEN expr KW_THEN expr
  | when_list KW_WHEN expr KW_THEN expr
  ;

opt_else_expr:
    %empty
  | KW_ELSE expr
  ;

simple_ident:
    ident
  | ident '.' ident
  | ident '.' ident '.' ident
  ;

variable:
    '@' ident_or_text
  | '@' ident_or_text SET_VAR expr
  | '@' '@' opt_var_scope ident
  ;

opt_var_scope:
    %empty
  | KW_GLOBAL '.'
  | KW_SESSION '.'
  | KW_LOCAL '.'
  ;

literal:
    text_literal
  | NCHAR_STRING
  | UNDERSCORE_CHARSET TEXT_STRING
  | UNDERSCORE_CHARSET HEX_NUM
  | number
  | HEX_NUM
  | KW_NULL
  | NULL_ESC
  | KW_TRUE
  | KW_FALSE
  | KW_DATE TEXT_STRING
  | KW_TIME TEXT_STRING
  | KW_TIMESTAMP TEXT_STRING
  ;

text_literal:
    TEXT_STRING
  | text_literal TEXT_STRING
  ;

number:
    NUM
  | LONG_NUM
  | ULONGLONG_NUM
  | DECIMAL_NUM
  | FLOAT_NUM
  ;

expr_list:
    expr
  | expr_list ',' expr
  ;

opt_expr_list:
    %empty
  | expr_list
  ;

interval_unit:
    KW_DAY | KW_WEEK | KW_HOUR | KW_MINUTE | KW_MONTH | KW_QUARTER | KW_SECOND
  | KW_MICROSECOND | KW_YEAR | KW_DAY_HOUR | KW_DAY_MICROSECOND | KW_DAY_MINUTE
  | KW_DAY_SECOND | KW_HOUR_MICROSECOND | KW_HOUR_MINUTE | KW_HOUR_SECOND
  | KW_MINUTE_MICROSECOND | KW_MINUTE_SECOND | KW_SECOND_MICROSECOND | KW_YEAR_MONTH
  | KW_FRAC_SECOND | KW_SQL_TSI_DAY | KW_SQL_TSI_WEEK | KW_SQL_TSI_HOUR
  | KW_SQL_TSI_MINUTE | KW_SQL_TSI_MONTH | KW_SQL_TSI_QUARTER | KW_SQL_TSI_SECOND
  | KW_SQL_TSI_YEAR | KW_SQL_TSI_FRAC_SECOND
  ;

/* ---- function calls ---- */

function_call:
    builtin_call
  | builtin_call KW_OVER window_spec
  | udf_call
  ;

/* The window of a window function: a named window or its own definition. */
window_spec:
    ident
  | window_body
  ;

/* A window's own definition, which may build on a named one. */
window_body:
    '(' opt_window_name opt_window_partition opt_order_clause opt_window_frame ')'
  ;

/* Only a plain or quoted name: a keyword here (PARTITION) starts the definition. */
opt_window_name:
    %empty
  | IDENT
  | IDENT_QUOTED
  ;

opt_window_partition:
    %empty
  | KW_PARTITION KW_BY expr_list
  ;

opt_window_frame:
    %empty
  | window_frame_units window_frame_bound
  | window_frame_units KW_BETWEEN window_frame_bound KW_AND window_frame_bound
  ;

window_frame_units:
    KW_ROWS
  | KW_RANGE
  ;

window_frame_bound:
    KW_UNBOUNDED KW_PRECEDING
  | KW_UNBOUNDED KW_FOLLOWING
  | KW_CURRENT KW_ROW
  | window_frame_value KW_PRECEDING
  | window_frame_value KW_FOLLOWING
  ;

window_frame_value:
    NUM
  | LONG_NUM
  | ULONGLONG_NUM
  | '?'
  | KW_INTERVAL expr interval_unit
  ;

/* A call of a function that is not built into the server. */
udf_call:
    IDENT '(' udf_args ')'
  | IDENT_QUOTED '(' udf_args ')'
  | ident '.' ident '(' udf_args ')'
  ;

udf_args:
    %empty
  | udf_arg_list
  ;

udf_arg_list:
    udf_arg
  | udf_arg_list ',' udf_arg
  ;

udf_arg:
    expr opt_select_alias
  ;

builtin_call:
    F_GENERIC '(' opt_expr_list ')'
  | F_COUNT '(' '*' ')'
  | F_COUNT '(' opt_all expr ')'
  | F_COUNT '(' KW_DISTINCT expr_list ')'
  | F_AGGREGATE '(' opt_all expr ')'
  | F_AGGREGATE '(' KW_DISTINCT expr ')'
  | KW_AVG '(' opt_all expr ')'
  | KW_AVG '(' KW_DISTINCT expr ')'
  | F_GROUP_CONCAT '(' opt_distinct expr_list opt_order_clause opt_separator ')'
  | F_CAST '(' expr KW_AS cast_type ')'
  | KW_CONVERT '(' expr ',' cast_type ')'
  | KW_CONVERT '(' expr KW_USING ident_or_text ')'
  | F_EXTRACT '(' interval_unit KW_FROM expr ')'
  | F_POSITION '(' bit_expr KW_IN expr ')'
  | F_SUBSTRING '(' expr ',' expr ')'
  | F_SUBSTRING '(' expr ',' expr ',' expr ')'
  | F_SUBSTRING '(' expr KW_FROM expr ')'
  | F_SUBSTRING '(' expr KW_FROM expr KW_FOR expr ')'
  | F_TRIM '(' expr ')'
  | F_TRIM '(' expr KW_FROM expr ')'
  | F_TRIM '(' trim_side KW_FROM expr ')'
  | F_TRIM '(' trim_side expr KW_FROM expr ')'
  | F_DATE_ADD '(' expr ',' expr ')'
  | F_DATE_ADD '(' expr ',' KW_INTERVAL expr interval_unit ')'
  | KW_CHAR '(' expr_list ')'
  | KW_CHAR '(' expr_list KW_USING ident_or_text ')'
  | KW_TIMESTAMPADD '(' interval_unit ',' expr ',' expr ')'
  | KW_TIMESTAMPDIFF '(' interval_unit ',' expr ',' expr ')'
  | KW_GET_FORMAT '(' date_time_type ',' expr ')'
  | keyword_function '(' opt_expr_list ')'
  | time_function
  | time_function '(' ')'
  | time_function '(' NUM ')'
  ;

opt_all:
    %empty
  | KW_ALL
  ;

opt_distinct:
    %empty
  | KW_DISTINCT
  ;

opt_separator:
    %empty
  | KW_SEPARATOR text_literal
  ;

trim_side:
    KW_LEADING
  | KW_TRAILING
  | KW_BOTH
  ;

date_time_type:
    KW_DATE
  | KW_TIME
  | KW_DATETIME
  | KW_TIMESTAMP
  ;

time_function:
    KW_CURRENT_DATE
  | KW_CURRENT_TIME
  | KW_CURRENT_TIMESTAMP
  | KW_LOCALTIME
  | KW_LOCALTIMESTAMP
  | KW_UTC_DATE
  | KW_UTC_TIME
  | KW_UTC_TIMESTAMP
  ;

/* Keywords that are also the names of built-in functions. */
keyword_function:
    KW_IF | KW_COALESCE | KW_REPLACE | KW_LEFT | KW_RIGHT | KW_INSERT | KW_REPEAT
  | KW_DATABASE | KW_SCHEMA | KW_USER | KW_CURRENT_USER | KW_CHARSET | KW_COLLATION
  | KW_ASCII | KW_UNICODE | KW_MOD | KW_PASSWORD | KW_OLD_PASSWORD | KW_DATE | KW_TIME
  | KW_TIMESTAMP | KW_YEAR | KW_MONTH | KW_DAY | KW_HOUR | KW_MINUTE
  | KW_SECOND | KW_MICROSECOND | KW_WEEK | KW_QUARTER | KW_TRUNCATE | KW_POINT
  | KW_POLYGON | KW_LINESTRING | KW_MULTIPOINT | KW_MULTILINESTRING | KW_MULTIPOLYGON
  | KW_GEOMETRYCOLLECTION | KW_CONTAINS
  ;

cast_type:
    KW_BINARY opt_length
  | KW_CHAR opt_length opt_charset_clause
  | KW_NCHAR opt_length
  | KW_DATE
  | KW_TIME opt_length
  | KW_DATETIME opt_length
  | KW_DECIMAL opt_length
  | KW_SIGNED opt_int
  | KW_UNSIGNED opt_int
  | KW_DOUBLE
  | KW_FLOAT opt_length
  | KW_INT
  | KW_INTEGER
  ;

opt_int:
    %empty
  | KW_INT
  | KW_INTEGER
  ;

opt_length:
    %empty
  | '(' NUM ')'
  | '(' NUM ',' NUM ')'
  ;

opt_charset_clause:
    %empty
  | charset_clause
  ;

charset_clause:
    KW_CHARACTER KW_SET ident_or_text
  | KW_CHARSET ident_or_text
  | KW_BINARY
  | KW_ASCII
  | KW_UNICODE
  ;

/* ---- data-changing statements ---- */

insert_stmt:
    KW_INSERT insert_options opt_into_kw table_ident insert_source opt_duplicate_update
  ;

replace_stmt:
    KW_REPLACE replace_options opt_into_kw table_ident insert_source
  ;

insert_options:
    %empty
  | KW_LOW_PRIORITY opt_ignore
  | KW_DELAYED opt_ignore
  | KW_HIGH_PRIORITY opt_ignore
  | KW_IGNORE
  ;

replace_options:
    %empty
  | KW_LOW_PRIORITY
  | KW_DELAYED
  ;

opt_ignore:
    %empty
  | KW_IGNORE
  ;

opt_into_kw:
    %empty
  | KW_INTO
  ;

insert_source:
    values_kw row_value_list
  | '(' ')' values_kw row_value_list
  | '(' ident_list ')' values_kw row_value_list
  | KW_SET assignment_list
  | query_expression
  | '(' ident_list ')' query_expression
  ;

values_kw:
    KW_VALUES
  | KW_VALUE
  ;

row_value_list:
    '(' opt_value_list ')'
  | row_value_list ',' '(' opt_value_list ')'
  ;

opt_value_list:
    %empty
  | value_list
  ;

value_list:
    expr_or_default
  | value_list ',' expr_or_default
  ;

expr_or_default:
    expr
  | KW_DEFAULT
  ;

opt_duplicate_update:
    %empty
  | KW_ON KW_DUPLICATE KW_KEY KW_UPDATE assignment_list
  ;

assignment_list:
    assignment
  | assignment_list ',' assignment
  ;

assignment:
    simple_ident EQ expr_or_default
  ;

update_stmt:
    KW_UPDATE update_options table_reference_list KW_SET assignment_list opt_where_clause opt_order_clause opt_limit_clause
  ;

update_options:
    %empty
  | KW_LOW_PRIORITY opt_ignore
  | KW_IGNORE
  ;

delete_stmt:
    KW_DELETE delete_options KW_FROM table_ident opt_where_clause opt_order_clause opt_limit_clause
  | KW_DELETE delete_options delete_target_list KW_FROM table_reference_list opt_where_clause
  | KW_DELETE delete_options KW_FROM delete_target_list KW_USING table_reference_list opt_where_clause
  ;

delete_options:
    %empty
  | delete_options delete_option
  ;

delete_option:
    KW_LOW_PRIORITY
  | KW_QUICK
  | KW_IGNORE
  ;

delete_target_list:
    delete_target
  | delete_target_list ',' delete_target
  ;

delete_target:
    table_ident
  | ident '.' '*'
  | ident '.' ident '.' '*'
  ;

call_stmt:
    KW_CALL proc_ident '(' opt_expr_list ')'
  ;

truncate_stmt:
    KW_TRUNCATE opt_table_kw table_ident
  ;

opt_table_kw:
    %empty
  | KW_TABLE
  ;

do_stmt:
    KW_DO expr_list
  ;

transaction_stmt:
    KW_START KW_TRANSACTION opt_consistent
  | KW_COMMIT opt_work
  | KW_ROLLBACK opt_work
  | KW_ROLLBACK opt_work KW_TO opt_savepoint_kw ident
  | KW_SAVEPOINT ident
  | KW_RELEASE KW_SAVEPOINT ident
  ;

opt_consistent:
    %empty
  | KW_WITH KW_CONSISTENT KW_SNAPSHOT
  ;

opt_work:
    %empty
  | KW_WORK
  ;

opt_savepoint_kw:
    %empty
  | KW_SAVEPOINT
  ;

set_stmt:
    KW_SET set_var_list
  ;

set_var_list:
    set_var
  | set_var_list ',' set_var
  ;

set_var:
    simple_ident set_op set_value
  | KW_GLOBAL ident set_op set_value
  | KW_SESSION ident set_op set_value
  | KW_LOCAL ident set_op set_value
  | '@' ident_or_text set_op set_value
  | '@' '@' opt_var_scope ident set_op set_value
  | KW_NAMES ident_or_text opt_collate
  | KW_CHARACTER KW_SET ident_or_text
  | KW_CHARSET ident_or_text
  ;

set_op:
    EQ
  | SET_VAR
  ;

set_value:
    expr
  | KW_DEFAULT
  | KW_ON
  | KW_BINARY
  ;

opt_collate:
    %empty
  | KW_COLLATE ident_or_text
  ;

/* ---- CREATE, ALTER, DROP, RENAME ---- */

create_stmt:
    KW_CREATE opt_temporary KW_TABLE opt_if_not_exists table_ident create_table_body
  | KW_CREATE opt_or_replace view_options KW_VIEW table_ident opt_paren_ident_list KW_AS query_expression opt_check_option
  | KW_CREATE opt_or_replace view_options KW_TRIGGER object_ident trigger_time trigger_event KW_ON table_ident KW_FOR KW_EACH KW_ROW sp_proc_stmt
  | KW_CREATE KW_PROCEDURE proc_ident '(' opt_sp_params ')' sp_characteristics sp_proc_stmt
  | KW_CREATE KW_FUNCTION func_ident '(' opt_func_params ')' KW_RETURNS data_type sp_characteristics sp_proc_stmt
  | KW_CREATE KW_AGGREGATE KW_FUNCTION ident KW_RETURNS udf_type KW_SONAME TEXT_STRING
  | KW_CREATE KW_FUNCTION ident KW_RETURNS udf_type KW_SONAME TEXT_STRING
  | KW_CREATE KW_EVENT opt_if_not_exists object_ident KW_ON KW_SCHEDULE event_schedule opt_on_completion opt_event_status opt_event_comment KW_DO sp_proc_stmt
  | KW_CREATE opt_unique_kind KW_INDEX ident opt_index_type KW_ON table_ident '(' key_part_list ')'
  | KW_CREATE database_kw opt_if_not_exists ident create_database_options
  ;

opt_temporary:
    %empty
  | KW_TEMPORARY
  ;

opt_if_not_exists:
    %empty
  | KW_IF KW_NOT KW_EXISTS
  ;

opt_if_exists:
    %empty
  | KW_IF KW_EXISTS
  ;

opt_or_replace:
    %empty
  | KW_OR KW_REPLACE
  ;

database_kw:
    KW_DATABASE
  | KW_SCHEMA
  ;

create_database_options:
    %empty
  | create_database_options create_database_option
  ;

create_database_option:
    opt_default charset_kw opt_equal ident_or_text
  | opt_default KW_COLLATE opt_equal ident_or_text
  ;

charset_kw:
    KW_CHARACTER KW_SET
  | KW_CHARSET
  ;

opt_default:
    %empty
  | KW_DEFAULT
  ;

opt_equal:
    %empty
  | EQ
  ;

/* The view's head: every clause that may stand before VIEW. */
view_options:
    opt_view_algorithm opt_definer opt_view_security
  ;

opt_view_algorithm:
    %empty
  | KW_ALGORITHM EQ KW_UNDEFINED
  | KW_ALGORITHM EQ KW_MERGE
  | KW_ALGORITHM EQ KW_TEMPTABLE
  ;

opt_definer:
    %empty
  | KW_DEFINER EQ user
  ;

opt_view_security:
    %empty
  | KW_SQL KW_SECURITY KW_DEFINER
  | KW_SQL KW_SECURITY KW_INVOKER
  ;

opt_check_option:
    %empty
  | KW_WITH KW_CHECK KW_OPTION
  | KW_WITH KW_CASCADED KW_CHECK KW_OPTION
  | KW_WITH KW_LOCAL KW_CHECK KW_OPTION
  ;

trigger_time:
    KW_BEFORE
  | KW_AFTER
  ;

trigger_event:
    KW_INSERT
  | KW_UPDATE
  | KW_DELETE
  ;

event_schedule:
    KW_AT expr
  | KW_EVERY expr interval_unit opt_event_starts opt_event_ends
  ;

opt_event_starts:
    %empty
  | KW_STARTS expr
  ;

opt_event_ends:
    %empty
  | KW_ENDS expr
  ;

opt_on_completion:
    %empty
  | KW_ON KW_COMPLETION KW_PRESERVE
  | KW_ON KW_COMPLETION KW_NOT KW_PRESERVE
  ;

opt_event_status:
    %empty
  | KW_ENABLE
  | KW_DISABLE
  | KW_DISABLE KW_ON KW_SLAVE
  ;

opt_event_comment:
    %empty
  | KW_COMMENT TEXT_STRING
  ;

udf_type:
    KW_STRING
  | KW_INTEGER
  | KW_REAL
  | KW_DECIMAL
  ;

opt_sp_params:
    %empty
  | sp_param_list
  ;

sp_param_list:
    sp_param
  | sp_param_list ',' sp_param
  ;

sp_param:
    opt_param_mode ident data_type
  ;

opt_param_mode:
    %empty
  | KW_IN
  | KW_OUT
  | KW_INOUT
  ;

opt_func_params:
    %empty
  | func_param_list
  ;

func_param_list:
    ident data_type
  | func_param_list ',' ident data_type
  ;

sp_characteristics:
    %empty
  | sp_characteristics sp_characteristic
  ;

sp_characteristic:
    KW_LANGUAGE KW_SQL
  | KW_NOT KW_DETERMINISTIC
  | KW_DETERMINISTIC
  | KW_CONTAINS KW_SQL
  | KW_NO KW_SQL
  | KW_READS KW_SQL KW_DATA
  | KW_MODIFIES KW_SQL KW_DATA
  | KW_SQL KW_SECURITY KW_DEFINER
  | KW_SQL KW_SECURITY KW_INVOKER
  | KW_COMMENT TEXT_STRING
  ;

alter_stmt:
    KW_ALTER opt_ignore KW_TABLE table_ident alter_list
  | KW_ALTER view_options KW_VIEW table_ident opt_paren_ident_list KW_AS query_expression opt_check_option
  | KW_ALTER KW_PROCEDURE proc_ident alter_sp_characteristics
  | KW_ALTER KW_FUNCTION func_ident alter_sp_characteristics
  | KW_ALTER KW_EVENT object_ident alter_event_items
  | KW_ALTER database_kw ident create_database_options
  ;

alter_sp_characteristics:
    %empty
  | alter_sp_characteristics sp_characteristic
  | alter_sp_characteristics KW_NAME ident
  ;

alter_event_items:
    %empty
  | alter_event_items alter_event_item
  ;

alter_event_item:
    KW_ON KW_SCHEDULE event_schedule
  | KW_ON KW_COMPLETION KW_PRESERVE
  | KW_ON KW_COMPLETION KW_NOT KW_PRESERVE
  | KW_RENAME KW_TO object_ident
  | KW_ENABLE
  | KW_DISABLE
  | KW_DISABLE KW_ON KW_SLAVE
  | KW_COMMENT TEXT_STRING
  | KW_DO sp_proc_stmt
  ;

alter_list:
    %empty
  | alter_item_list
  ;

alter_item_list:
    alter_item
  | alter_item_list ',' alter_item
  | alter_item_list table_option
  ;

alter_item:
    KW_ADD opt_column_kw column_def opt_place
  | KW_ADD opt_column_kw '(' column_def_list ')'
  | KW_ADD table_constraint
  | KW_CHANGE opt_column_kw ident column_def opt_place
  | KW_MODIFY opt_column_kw column_def opt_place
  | KW_DROP opt_column_kw ident opt_restrict
  | KW_DROP KW_PRIMARY KW_KEY
  | KW_DROP index_or_key ident
  | KW_DROP KW_FOREIGN KW_KEY ident
  | KW_ALTER opt_column_kw ident KW_SET KW_DEFAULT signed_literal
  | KW_ALTER opt_column_kw ident KW_DROP KW_DEFAULT
  | KW_RENAME opt_to table_ident
  | KW_ORDER KW_BY ident_list
  | KW_CONVERT KW_TO charset_kw ident_or_text opt_collate
  | KW_DISABLE KW_KEYS
  | KW_ENABLE KW_KEYS
  | table_option
  ;

column_def_list:
    column_def
  | column_def_list ',' column_def
  ;

opt_column_kw:
    %empty
  | KW_COLUMN
  ;

opt_place:
    %empty
  | KW_FIRST
  | KW_AFTER ident
  ;

opt_restrict:
    %empty
  | KW_RESTRICT
  | KW_CASCADE
  ;

opt_to:
    %empty
  | KW_TO
  | KW_AS
  ;

drop_stmt:
    KW_DROP opt_temporary table_kw opt_if_exists table_ident_list opt_restrict
  | KW_DROP KW_VIEW opt_if_exists table_ident_list opt_restrict
  | KW_DROP KW_PROCEDURE opt_if_exists proc_ident
  | KW_DROP KW_FUNCTION opt_if_exists func_ident
  | KW_DROP KW_TRIGGER opt_if_exists object_ident
  | KW_DROP KW_EVENT opt_if_exists object_ident
  | KW_DROP KW_INDEX ident KW_ON table_ident
  | KW_DROP database_kw opt_if_exists ident
  ;

table_kw:
    KW_TABLE
  | KW_TABLES
  ;

rename_stmt:
    KW_RENAME table_kw rename_list
  ;

rename_list:
    table_ident KW_TO table_ident
  | rename_list ',' table_ident KW_TO table_ident
  ;

/* ---- CREATE TABLE ---- */

create_table_body:
    '(' create_item_list ')' table_options opt_create_select
  | KW_LIKE table_ident
  | '(' KW_LIKE table_ident ')'
  | table_options create_select
  ;

opt_create_select:
    %empty
  | create_select
  ;

create_select:
    opt_duplicate_mode opt_as query_expression
  ;

opt_duplicate_mode:
    %empty
  | KW_IGNORE
  | KW_REPLACE
  ;

create_item_list:
    create_item
  | create_item_list ',' create_item
  ;

create_item:
    column_def
  | table_constraint
  ;

column_def:
    ident data_type column_attributes
  ;

column_attributes:
    %empty
  | column_attributes column_attribute
  ;

column_attribute:
    KW_NULL
  | KW_NOT KW_NULL
  | KW_DEFAULT default_value
  | KW_ON KW_UPDATE time_function opt_time_precision
  | KW_AUTO_INCREMENT
  | KW_SERIAL KW_DEFAULT KW_VALUE
  | KW_PRIMARY KW_KEY
  | KW_KEY
  | KW_UNIQUE
  | KW_UNIQUE KW_KEY
  | KW_COMMENT TEXT_STRING
  | KW_COLLATE ident_or_text
  | references
  | KW_CHECK '(' expr ')'
  ;

opt_time_precision:
    %empty
  | '(' ')'
  | '(' NUM ')'
  ;

default_value:
    signed_literal
  | time_function opt_time_precision
  | '(' expr ')'
  ;

signed_literal:
    literal
  | '+' number
  | '-' number
  ;

table_constraint:
    opt_constraint KW_PRIMARY KW_KEY opt_index_type '(' key_part_list ')' index_options
  | opt_constraint KW_UNIQUE opt_index_or_key opt_ident opt_index_type '(' key_part_list ')' index_options
  | index_or_key opt_ident opt_index_type '(' key_part_list ')' index_options
  | KW_FULLTEXT opt_index_or_key opt_ident '(' key_part_list ')' index_options
  | KW_SPATIAL opt_index_or_key opt_ident '(' key_part_list ')' index_options
  | opt_constraint KW_FOREIGN KW_KEY opt_ident '(' key_part_list ')' references
  | opt_constraint KW_CHECK '(' expr ')'
  ;

opt_constraint:
    %empty
  | KW_CONSTRAINT
  | KW_CONSTRAINT ident
  ;

opt_index_or_key:
    %empty
  | index_or_key
  ;

opt_ident:
    %empty
  | ident
  ;

opt_unique_kind:
    %empty
  | KW_UNIQUE
  | KW_FULLTEXT
  | KW_SPATIAL
  ;

opt_index_type:
    %empty
  | KW_USING KW_BTREE
  | KW_USING KW_HASH
  | KW_USING KW_RTREE
  ;

index_options:
    %empty
  | index_options index_option
  ;

index_option:
    KW_USING KW_BTREE
  | KW_USING KW_HASH
  | KW_USING KW_RTREE
  | KW_COMMENT TEXT_STRING
  ;

key_part_list:
    key_part
  | key_part_list ',' key_part
  ;

key_part:
    ident opt_order_dir
  | ident '(' NUM ')' opt_order_dir
  ;

references:
    KW_REFERENCES table_ident opt_paren_ident_list opt_match_clause opt_ref_actions
  ;

opt_match_clause:
    %empty
  | KW_MATCH KW_FULL
  | KW_MATCH KW_PARTIAL
  | KW_MATCH KW_SIMPLE
  ;

opt_ref_actions:
    %empty
  | opt_ref_actions KW_ON KW_DELETE ref_action
  | opt_ref_actions KW_ON KW_UPDATE ref_action
  ;

ref_action:
    KW_RESTRICT
  | KW_CASCADE
  | KW_SET KW_NULL
  | KW_NO KW_ACTION
  | KW_SET KW_DEFAULT
  ;

table_options:
    %empty
  | table_options table_option
  | table_options ',' table_option
  ;

table_option:
    KW_ENGINE opt_equal ident_or_text
  | KW_TYPE opt_equal ident_or_text
  | opt_default charset_kw opt_equal ident_or_text
  | opt_default KW_COLLATE opt_equal ident_or_text
  | KW_AUTO_INCREMENT opt_equal number
  | KW_AVG_ROW_LENGTH opt_equal number
  | KW_CHECKSUM opt_equal number
  | KW_COMMENT opt_equal TEXT_STRING
  | KW_MAX_ROWS opt_equal number
  | KW_MIN_ROWS opt_equal number
  | KW_PACK_KEYS opt_equal number
  | KW_PACK_KEYS opt_equal KW_DEFAULT
  | KW_DELAY_KEY_WRITE opt_equal number
  | KW_ROW_FORMAT opt_equal ident_or_text
  | KW_ROW_FORMAT opt_equal KW_DEFAULT
  | KW_INSERT_METHOD opt_equal ident_or_text
  | KW_UNION opt_equal '(' table_ident_list ')'
  | KW_DATA KW_DIRECTORY opt_equal TEXT_STRING
  | KW_INDEX KW_DIRECTORY opt_equal TEXT_STRING
  ;

/* ---- data types ---- */

data_type:
    int_type opt_length field_options
  | real_type opt_length field_options
  | KW_BIT opt_length
  | KW_BOOL
  | KW_BOOLEAN
  | KW_SERIAL
  | char_type opt_length opt_binary_attr
  | KW_NATIONAL char_type opt_length opt_binary_attr
  | KW_NCHAR opt_length opt_binary_attr
  | KW_NVARCHAR opt_length opt_binary_attr
  | KW_BINARY opt_length
  | KW_VARBINARY opt_length
  | KW_DATE
  | KW_TIME opt_length
  | KW_TIMESTAMP opt_length
  | KW_DATETIME opt_length
  | KW_YEAR opt_length
  | KW_TINYBLOB
  | KW_BLOB opt_length
  | KW_MEDIUMBLOB
  | KW_LONGBLOB
  | KW_LONG KW_VARBINARY
  | KW_LONG opt_varchar opt_binary_attr
  | KW_TINYTEXT opt_binary_attr
  | KW_TEXT opt_length opt_binary_attr
  | KW_MEDIUMTEXT opt_binary_attr
  | KW_LONGTEXT opt_binary_attr
  | KW_ENUM '(' string_list ')' opt_binary_attr
  | KW_SET '(' string_list ')' opt_binary_attr
  | KW_GEOMETRY
  | KW_GEOMETRYCOLLECTION
  | KW_POINT
  | KW_MULTIPOINT
  | KW_LINESTRING
  | KW_MULTILINESTRING
  | KW_POLYGON
  | KW_MULTIPOLYGON
  ;

int_type:
    KW_INT | KW_INTEGER | KW_TINYINT | KW_SMALLINT | KW_MEDIUMINT | KW_BIGINT
  | KW_MIDDLEINT | KW_INT1 | KW_INT2 | KW_INT3 | KW_INT4 | KW_INT8
  ;

real_type:
    KW_REAL | KW_DOUBLE | KW_DOUBLE KW_PRECISION | KW_FLOAT | KW_FLOAT4 | KW_FLOAT8
  | KW_DECIMAL | KW_DEC | KW_NUMERIC | KW_FIXED
  ;

char_type:
    KW_CHAR
  | KW_CHARACTER
  | KW_CHAR KW_VARYING
  | KW_CHARACTER KW_VARYING
  | KW_VARCHAR
  | KW_VARCHARACTER
  ;

opt_varchar:
    %empty
  | KW_VARCHAR
  ;

field_options:
    %empty
  | field_options KW_SIGNED
  | field_options KW_UNSIGNED
  | field_options KW_ZEROFILL
  ;

opt_binary_attr:
    %empty
  | opt_binary_attr binary_attr
  ;

binary_attr:
    KW_BINARY
  | KW_ASCII
  | KW_UNICODE
  | KW_BYTE
  | charset_kw ident_or_text
  | KW_COLLATE ident_or_text
  ;

string_list:
    text_literal
  | string_list ',' text_literal
  ;

/* ---- stored-program bodies ---- */

sp_proc_stmt:
    statement
  | sp_block
  | label ':' sp_block opt_label
  | sp_if
  | sp_case
  | sp_loop
  | label ':' sp_loop opt_label
  | KW_LEAVE ident
  | KW_ITERATE ident
  | KW_RETURN expr
  | KW_OPEN ident
  | KW_CLOSE ident
  | KW_FETCH opt_fetch_from ident KW_INTO into_var_list
  | KW_PREPARE ident KW_FROM expr
  | KW_EXECUTE ident opt_using_vars
  | KW_DEALLOCATE KW_PREPARE ident
  | signal_stmt
  ;

/* SIGNAL and RESIGNAL: their words are not keywords of the lexer. */
signal_stmt:
    IDENT opt_signal_value opt_signal_set
  ;

opt_signal_value:
    %empty
  | KW_SQLSTATE opt_value_kw TEXT_STRING
  | ident
  ;

opt_signal_set:
    %empty
  | KW_SET signal_item_list
  ;

signal_item_list:
    signal_item
  | signal_item_list ',' signal_item
  ;

signal_item:
    ident EQ expr
  ;

label:
    IDENT
  | IDENT_QUOTED
  ;

opt_label:
    %empty
  | ident
  ;

opt_fetch_from:
    %empty
  | KW_FROM
  | KW_NEXT KW_FROM
  ;

opt_using_vars:
    %empty
  | KW_USING using_var_list
  ;

using_var_list:
    '@' ident_or_text
  | using_var_list ',' '@' ident_or_text
  ;

sp_block:
    KW_BEGIN sp_block_items KW_END
  | KW_BEGIN KW_NOT IDENT sp_block_items KW_END
  ;

sp_block_items:
    %empty
  | sp_block_items sp_block_item ';'
  ;

sp_block_item:
    sp_decl
  | sp_proc_stmt
  ;

sp_stmt_list:
    sp_proc_stmt ';'
  | sp_stmt_list sp_proc_stmt ';'
  ;

sp_decl:
    KW_DECLARE ident_list data_type opt_sp_default
  | KW_DECLARE ident KW_CONDITION KW_FOR condition_value
  | KW_DECLARE ident KW_CURSOR KW_FOR select_stmt
  | KW_DECLARE handler_type KW_HANDLER KW_FOR condition_list sp_proc_stmt
  ;

opt_sp_default:
    %empty
  | KW_DEFAULT expr
  ;

handler_type:
    KW_CONTINUE
  | KW_EXIT
  | KW_UNDO
  ;

condition_list:
    condition_value
  | condition_list ',' condition_value
  | KW_SQLWARNING
  | KW_NOT KW_FOUND
  | KW_SQLEXCEPTION
  ;

condition_value:
    KW_SQLSTATE opt_value_kw TEXT_STRING
  | NUM
  | ident
  ;

opt_value_kw:
    %empty
  | KW_VALUE
  ;

sp_if:
    KW_IF expr KW_THEN sp_stmt_list sp_elseifs opt_sp_else KW_END KW_IF
  ;

sp_elseifs:
    %empty
  | sp_elseifs KW_ELSEIF expr KW_THEN sp_stmt_list
  ;

opt_sp_else:
    %empty
  | KW_ELSE sp_stmt_list
  ;

sp_case:
    KW_CASE opt_expr sp_case_whens opt_sp_else KW_END KW_CASE
  ;

sp_case_whens:
    KW_WHEN expr KW_THEN sp_stmt_list
  | sp_case_whens KW_WHEN expr KW_THEN sp_stmt_list
  ;

sp_loop:
    KW_LOOP sp_stmt_list KW_END KW_LOOP
  | KW_WHILE expr KW_DO sp_stmt_list KW_END KW_WHILE
  | KW_REPEAT sp_stmt_list KW_UNTIL expr KW_END KW_REPEAT
  ;

keyword_ident:
    KW_ACTION
  | KW_CURRENT
  | KW_FOLLOWING
  | KW_PRECEDING
  | KW_UNBOUNDED
  | KW_AFTER
  | KW_AGAINST
  | KW_AGGREGATE
  | KW_ALGORITHM
  | KW_ANY
  | KW_ASCII
  | KW_AT
  | KW_AUTHORS
  | KW_AUTOEXTEND_SIZE
  | KW_AUTO_INCREMENT
  | KW_AVG
  | KW_AVG_ROW_LENGTH
  | KW_BACKUP
  | KW_BDB
  | KW_BEGIN
  | KW_BERKELEYDB
  | KW_BINLOG
  | KW_BIT
  | KW_BOOL
  | KW_BOOLEAN
  | KW_BTREE
  | KW_BYTE
  | KW_CACHE
  | KW_CASCADED
  | KW_CHAIN
  | KW_CHANGED
  | KW_CHARSET
  | KW_CHECKSUM
  | KW_CIPHER
  | KW_CLIENT
  | KW_CLOSE
  | KW_COALESCE
  | KW_CODE
  | KW_COLLATION
  | KW_COLUMNS
  | KW_COMMENT
  | KW_COMMIT
  | KW_COMMITTED
  | KW_COMPACT
  | KW_COMPLETION
  | KW_COMPRESSED
  | KW_CONCURRENT
  | KW_CONNECTION
  | KW_CONSISTENT
  | KW_CONTAINS
  | KW_CUBE
  | KW_DATA
  | KW_DATAFILE
  | KW_DATE
  | KW_DATETIME
  | KW_DAY
  | KW_DEALLOCATE
  | KW_DEFINER
  | KW_DELAY_KEY_WRITE
  | KW_DES_KEY_FILE
  | KW_DIRECTORY
  | KW_DISABLE
  | KW_DISCARD
  | KW_DISK
  | KW_DO
  | KW_DUMPFILE
  | KW_DUPLICATE
  | KW_DYNAMIC
  | KW_ENABLE
  | KW_END
  | KW_ENDS
  | KW_ENGINE
  | KW_ENGINES
  | KW_ENUM
  | KW_ERRORS
  | KW_ESCAPE
  | KW_EVENT
  | KW_EVENTS
  | KW_EVERY
  | KW_EXECUTE
  | KW_EXPANSION
  | KW_EXTENDED
  | KW_EXTENT_SIZE
  | KW_FAST
  | KW_FIELDS
  | KW_FILE
  | KW_FIRST
  | KW_FIXED
  | KW_FLUSH
  | KW_FOUND
  | KW_FRAC_SECOND
  | KW_FULL
  | KW_FUNCTION
  | KW_GEOMETRY
  | KW_GEOMETRYCOLLECTION
  | KW_GET_FORMAT
  | KW_GOTO
  | KW_GRANTS
  | KW_HANDLER
  | KW_HASH
  | KW_HELP
  | KW_HOSTS
  | KW_HOUR
  | KW_IDENTIFIED
  | KW_IMPORT
  | KW_INDEXES
  | KW_INITIAL_SIZE
  | KW_INNOBASE
  | KW_INNODB
  | KW_INSERT_METHOD
  | KW_INSTALL
  | KW_INVOKER
  | KW_IO_THREAD
  | KW_ISOLATION
  | KW_ISSUER
  | KW_LABEL
  | KW_LANGUAGE
  | KW_LAST
  | KW_LEAVES
  | KW_LESS
  | KW_LEVEL
  | KW_LINESTRING
  | KW_LIST
  | KW_LOCKS
  | KW_LOGFILE
  | KW_LOGS
  | KW_MASTER
  | KW_MASTER_CONNECT_RETRY
  | KW_MASTER_HOST
  | KW_MASTER_LOG_FILE
  | KW_MASTER_LOG_POS
  | KW_MASTER_PASSWORD
  | KW_MASTER_PORT
  | KW_MASTER_SERVER_ID
  | KW_MASTER_SSL
  | KW_MASTER_SSL_CA
  | KW_MASTER_SSL_CAPATH
  | KW_MASTER_SSL_CERT
  | KW_MASTER_SSL_CIPHER
  | KW_MASTER_SSL_KEY
  | KW_MASTER_USER
  | KW_MAXVALUE
  | KW_MAX_CONNECTIONS_PER_HOUR
  | KW_MAX_QUERIES_PER_HOUR
  | KW_MAX_ROWS
  | KW_MAX_SIZE
  | KW_MAX_UPDATES_PER_HOUR
  | KW_MAX_USER_CONNECTIONS
  | KW_MEDIUM
  | KW_MEMORY
  | KW_MERGE
  | KW_MICROSECOND
  | KW_MIGRATE
  | KW_MINUTE
  | KW_MIN_ROWS
  | KW_MODE
  | KW_MODIFY
  | KW_MONTH
  | KW_MULTILINESTRING
  | KW_MULTIPOINT
  | KW_MULTIPOLYGON
  | KW_MUTEX
  | KW_NAME
  | KW_NAMES
  | KW_NATIONAL
  | KW_NCHAR
  | KW_NDB
  | KW_NDBCLUSTER
  | KW_NEW
  | KW_NEXT
  | KW_NO
  | KW_NODEGROUP
  | KW_NONE
  | KW_NO_WAIT
  | KW_NVARCHAR
  | KW_OFFSET
  | KW_OLD_PASSWORD
  | KW_ONE
  | KW_ONE_SHOT
  | KW_OPEN
  | KW_PACK_KEYS
  | KW_PARSER
  | KW_PARTIAL
  | KW_PARTITION
  | KW_PARTITIONS
  | KW_PASSWORD
  | KW_PHASE
  | KW_PLUGIN
  | KW_POINT
  | KW_POLYGON
  | KW_PREPARE
  | KW_PRESERVE
  | KW_PREV
  | KW_PRIVILEGES
  | KW_PROCESS
  | KW_PROCESSLIST
  | KW_QUARTER
  | KW_QUERY
  | KW_READ_ONLY
  | KW_REBUILD
  | KW_RECOVER
  | KW_REDOFILE
  | KW_REDO_BUFFER_SIZE
  | KW_REDUNDANT
  | KW_RELAY_LOG_FILE
  | KW_RELAY_LOG_POS
  | KW_RELAY_THREAD
  | KW_RELOAD
  | KW_REORGANIZE
  | KW_REPAIR
  | KW_REPEATABLE
  | KW_REPLICATION
  | KW_RESET
  | KW_RESTORE
  | KW_RESUME
  | KW_RETURNS
  | KW_ROLLBACK
  | KW_ROLLUP
  | KW_ROUTINE
  | KW_ROW
  | KW_ROWS
  | KW_ROW_FORMAT
  | KW_RTREE
  | KW_SCHEDULE
  | KW_SECOND
  | KW_SECURITY
  | KW_SERIAL
  | KW_SERIALIZABLE
  | KW_SHARE
  | KW_SHUTDOWN
  | KW_SIGNED
  | KW_SIMPLE
  | KW_SLAVE
  | KW_SNAPSHOT
  | KW_SOME
  | KW_SONAME
  | KW_SQL_THREAD
  | KW_SQL_TSI_DAY
  | KW_SQL_TSI_FRAC_SECOND
  | KW_SQL_TSI_HOUR
  | KW_SQL_TSI_MINUTE
  | KW_SQL_TSI_MONTH
  | KW_SQL_TSI_QUARTER
  | KW_SQL_TSI_SECOND
  | KW_SQL_TSI_WEEK
  | KW_SQL_TSI_YEAR
  | KW_START
  | KW_STARTS
  | KW_STATUS
  | KW_STOP
  | KW_STORAGE
  | KW_STRING
  | KW_SUBJECT
  | KW_SUBPARTITION
  | KW_SUBPARTITIONS
  | KW_SUPER
  | KW_SUSPEND
  | KW_TABLES
  | KW_TABLESPACE
  | KW_TEMPORARY
  | KW_TEMPTABLE
  | KW_TEXT
  | KW_THAN
  | KW_TIME
  | KW_TIMESTAMP
  | KW_TIMESTAMPADD
  | KW_TIMESTAMPDIFF
  | KW_TRANSACTION
  | KW_TRIGGERS
  | KW_TRUNCATE
  | KW_TYPE
  | KW_TYPES
  | KW_UNCOMMITTED
  | KW_UNDEFINED
  | KW_UNDOFILE
  | KW_UNDO_BUFFER_SIZE
  | KW_UNICODE
  | KW_UNINSTALL
  | KW_UNKNOWN
  | KW_UNTIL
  | KW_UPGRADE
  | KW_USER
  | KW_USER_RESOURCES
  | KW_USE_FRM
  | KW_VALUE
  | KW_VARIABLES
  | KW_VIEW
  | KW_WAIT
  | KW_WARNINGS
  | KW_WEEK
  | KW_WORK
  | KW_X509
  | KW_XA
  | KW_YEAR
  ;

%%

/* The parser runs its own driver over the tables; bison's yyparse is unused. */
static int mydeflex(void) { return 0; }
static void mydeferror(const char*) {}

#include "uMyParserConsts.h"

namespace {

template <class T>
std::vector<int> TableOf(const T* data, size_t count) {
  return std::vector<int>(data, data + count);
}

int FindRule(int lhs, int length) {
  for (int r = 1; r <= YYNRULES; ++r)
    if (yyr1[r] == lhs && yyr2[r] == length) return r;
  return 0;
}

TMyParserTables BuildTables() {
  TMyParserTables t;
  t.TokenTranslate = TableOf(yytranslate, YYMAXUTOK + 1);
  t.RuleLhs = TableOf(yyr1, YYNRULES + 1);
  t.RuleLength = TableOf(yyr2, YYNRULES + 1);
  t.DefaultReduction = TableOf(yydefact, YYNSTATES);
  t.DefaultGoto = TableOf(yydefgoto, YYNNTS);
  t.ActionBase = TableOf(yypact, YYNSTATES);
  t.GotoBase = TableOf(yypgoto, YYNNTS);
  t.ActionTable = TableOf(yytable, YYLAST + 1);
  t.ActionCheck = TableOf(yycheck, YYLAST + 1);
  for (int& a : t.ActionTable)
    if (a == YYTABLE_NINF) a = 0;
  t.FirstNonterminal = YYNTOKENS;
  t.FinalState = YYFINAL;
  t.UndefinedSymbol = YYSYMBOL_YYUNDEF;
  t.RuleAction.assign(YYNRULES + 1, TMyRuleAction::None);
  auto mark = [&](int lhs, int length, TMyRuleAction action) {
    const int r = FindRule(lhs, length);
    if (r) t.RuleAction[r] = action;
  };
  t.RuleAction[2] = TMyRuleAction::Accept;
  t.RuleAction[3] = TMyRuleAction::Accept;
  mark(YYSYMBOL_table_ident, 1, TMyRuleAction::TableName);
  mark(YYSYMBOL_table_ident, 3, TMyRuleAction::QualifiedTableName);
  mark(YYSYMBOL_proc_ident, 1, TMyRuleAction::ProcedureName);
  mark(YYSYMBOL_proc_ident, 3, TMyRuleAction::QualifiedProcedureName);
  mark(YYSYMBOL_func_ident, 1, TMyRuleAction::FunctionName);
  mark(YYSYMBOL_func_ident, 3, TMyRuleAction::QualifiedFunctionName);
  mark(YYSYMBOL_cte_name, 1, TMyRuleAction::CteName);
  for (int r = 1; r <= YYNRULES; ++r)
    if (yyr1[r] == YYSYMBOL_udf_call)
      t.RuleAction[r] = yyr2[r] == 6 ? TMyRuleAction::QualifiedCallName : TMyRuleAction::CallName;
  return t;
}

}  // namespace

const TMyParserTables& MyParserTables() {
  static const TMyParserTables tables = BuildTables();
  return tables;
}

std::string MyGrammarTokenAlias(int code) {
  if (code < 0 || code > YYMAXUTOK) return {};
  const int symbol = yytranslate[code];
  if (symbol == YYSYMBOL_YYUNDEF) return {};
  std::string name = yytname[symbol];
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
  return {};
}

int MyGrammarMaxToken() { return YYMAXUTOK; }
