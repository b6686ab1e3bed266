-- The application's database as its installer leaves it, for the throwaway server:
-- velkarin with the table brda, whose definition file the repair copies. unique_no
-- itself comes with `throwaway-server.sh damage`, already broken.
CREATE DATABASE velkarin;
CREATE TABLE velkarin.brda (
  id varchar(32) NOT NULL,
  no bigint NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;
